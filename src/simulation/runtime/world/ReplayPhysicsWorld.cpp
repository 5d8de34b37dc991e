/*
 * Runs the physics of one run by joining a dynamic zone, a selected collision zone and a clock.
 * ConnectMapScene has to select the collision zone before AddVehicleBody binds it, and
 * SetSimulationTime has to install the clock before a step reads it. Each step method fills in the
 * inputs its path needs and goes through StepOn to the current table.
 */
#include "simulation/runtime/world/ReplayPhysicsWorld.h"

#include "engine/core/binary32/Binary32.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/replay/ReplayMapScene.h"

ReplayPhysicsWorld::ReplayPhysicsWorld()
{
    zone_.ResetSimulationState();
    localCollisionZone_.Reset();
    commandBuffer_.Reset();
}

void ReplayPhysicsWorld::InstallEnvironment(ReplayEnvironment& environment,
                                            const ReplayEnvironmentDefinition& definition,
                                            bool vehicleForceCallbacksEnabled)
{
    environment.InstallOnZone(zone_, definition, vehicleForceCallbacksEnabled);
}

void ReplayPhysicsWorld::AddVehicleBody(CHmsCorpus& corpus)
{
    // The zone must know its collision zone before the corpus is added, as adding registers the
    // body there.
    zone_.SetCollisionManagerZone(collisionZone_);
    zone_.AddCorpus(&corpus);
}

void ReplayPhysicsWorld::SetSimulationTime(const ReplayControlTick& tick)
{
    commandBuffer_.SetSimulationTime(tick.periodMs, tick.timeMs);
    commandBuffer_.InstallAsCurrent();
}

void ReplayPhysicsWorld::StepOn(ReplayPhysicsStepPath path, const ReplayPhysicsStepInputs& inputs)
{
    steps_->For(path)(zone_, inputs);
}

void ReplayPhysicsWorld::DetectCorpus(ReplayPhysicsStepPath path, const ReplayPhysicsStepInputs& inputs,
                                      CHmsCollisionBuffer& buffer, CHmsCorpus& corpus)
{
    // Opens no square-root scope, unlike the native steps below, so a caller probing a native path
    // has to hold one itself.
    steps_->DetectionFor(path)(*collisionZone_, buffer, corpus, inputs);
}

void ReplayPhysicsWorld::Step()
{
    StepOn(ReplayPhysicsStepPath::Reference, {});
}

void ReplayPhysicsWorld::StepOptimizedCpu()
{
    StepOn(ReplayPhysicsStepPath::OptimizedCpu, {});
}

void ReplayPhysicsWorld::StepOptimizedCpuCached(const OptimizedCpuStaticSurfaceTransformCache& cache)
{
    StepOn(ReplayPhysicsStepPath::OptimizedCpuCached, {&cache, nullptr});
}

void ReplayPhysicsWorld::StepOptimizedCpuNativeBinary32(OptimizedCpuVehicleForceContext& forces)
{
    // The scope object has to live across the StepOn call, since the native path needs the
    // thread's switch set while it runs.
    const Binary32::NativeSqrtScope nativeSqrt;
    StepOn(ReplayPhysicsStepPath::OptimizedCpuNativeBinary32, {nullptr, &forces});
}

void ReplayPhysicsWorld::StepOptimizedCpuNativeBinary32Cached(const OptimizedCpuStaticSurfaceTransformCache& cache,
                                                              OptimizedCpuVehicleForceContext& forces)
{
    const Binary32::NativeSqrtScope nativeSqrt;
    StepOn(ReplayPhysicsStepPath::OptimizedCpuNativeBinary32Cached, {&cache, &forces});
}

ReplayPhysicsWorld::RuntimeClone ReplayPhysicsWorld::CaptureRuntimeClone() const
{
    const CMwTimerAdapter& timer = commandBuffer_.Timer();
    return {timer.GetSchemePeriod(), timer.GetTickTime()};
}

void ReplayPhysicsWorld::RestoreRuntimeClone(const RuntimeClone& clone)
{
    // Takes period then tick time, the same order CaptureRuntimeClone reads them in.
    commandBuffer_.SetSimulationTime(clone.schemePeriodMs, clone.tickTimeMs);
}

ReplayMapSceneResult ReplayPhysicsWorld::ConnectMapScene(ReplayMapScene& mapScene, CSceneVehicleCar* car,
                                                         VIdavuDerorOdor& race)
{
    const ReplayMapSceneResult result = mapScene.SelectCollisionZone(localCollisionZone_, car, race, collisionZone_);
    // Only the world's own zone is emptied, and only on Ready; a persistent zone of the map scene
    // keeps its contents.
    if (result == ReplayMapSceneResult::Ready && collisionZone_ == &localCollisionZone_) {
        localCollisionZone_.Reset();
    }
    return result;
}
