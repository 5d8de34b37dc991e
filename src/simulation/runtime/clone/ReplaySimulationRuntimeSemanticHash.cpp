/*
 * Reduces a runtime clone to one 64-bit value in levels. Body, powertrain and vehicle each get a
 * hasher of their own, and only its finished eight-byte value enters the level above: powertrain
 * into vehicle, then body and vehicle into the top. World times, the finish time and the flags go
 * straight into the top hasher. Comparing the sub-hashes of two clones therefore narrows down
 * which part differs.
 */
#include "simulation/runtime/clone/ReplaySimulationRuntimeSemanticHash.h"

#include "simulation/runtime/clone/SemanticHasher.h"

namespace replay_simulation_runtime_semantic_hash_detail {

// The temporary, write and current states all count, so clones that agree on the current state but
// differ in the write state hash differently. Records given whole enter with all their bytes, so
// they must have no indeterminate padding.
SemanticHasher BodyHash(const ReplayVehicleBody::RuntimeClone& body) noexcept
{
    SemanticHasher hash;
    hash.Add(body.maxAngularSpeed);
    hash.Add(body.dynaParams);
    hash.Add(body.physicalParameters);
    hash.Add(body.tempState);
    hash.Add(body.writeState);
    hash.Add(body.currentState);
    hash.Add(body.pendingCollisionReplacements);
    hash.Add(body.isDynamicActive);
    hash.Add(body.dynamicType);
    hash.Add(body.corpusLocalIso);
    return hash;
}

// Air control, radius steering and slip memory are fed member by member, so a member added to one
// of them counts only once it is added here too. Records given whole, such as the engine, take in
// new members by themselves.
SemanticHasher PowertrainHash(const CSceneVehicleCar::RuntimeClone& car) noexcept
{
    SemanticHasher hash;
    hash.Add(car.controls);
    hash.Add(car.feedback);
    hash.Add(car.integration);
    hash.Add(car.engine);
    hash.Add(car.turbo);
    hash.Add(car.airControl.refreshMemory);
    hash.Add(car.airControl.memoryTick);
    hash.Add(car.airControl.memoryAngular);
    hash.Add(car.radiusSteering.steerAngle);
    hash.Add(car.radiusSteering.previousSteerSign);
    hash.Add(car.radiusSteering.phase);
    hash.Add(car.slipMemory.active);
    hash.Add(car.slipMemory.lastTick);
    hash.Add(car.slipMemory.startTick);
    hash.Add(car.slipMemory.elapsedTicks);
    hash.Add(car.slipMemory.steeringMemoryTick);
    hash.Add(car.slipMemory.steeringMemorySlip);
    hash.Add(car.gearedDrive);
    hash.Add(car.lastComputeForcesTick);
    hash.Add(car.dynaPartSprings);
    hash.Add(car.forceAccumulators);
    return hash;
}

SemanticHasher VehicleHash(const ReplayVehicleSimulation::RuntimeClone& vehicle) noexcept
{
    const CSceneVehicleCar::RuntimeClone& car = vehicle.car;
    SemanticHasher hash;
    hash.Add(car.vehicle.mobil.absorbContactEnabled);
    hash.Add(car.vehicle.mobil.physicsUpdatesEnabled);
    hash.Add(car.vehicle.vehicleEvents);
    hash.Add(car.vehicle.water);
    hash.Add(car.vehicle.updateAsync);
    hash.Add(car.vehicle.networked);
    hash.Add(car.vehicle.predictionDelayTicks);
    hash.Add(car.vehicle.stateSampleWindow);
    hash.Add(car.vehicle.asyncPeriodSeconds);

    // The wheel count comes first, as eight bytes: four wheels feed a 4 and seven zeros. Wheels
    // carry no index in the hash, but their order counts, so swapping two different wheels changes
    // the stream.
    hash.Add(static_cast<u64>(car.wheels.size()));
    for (const auto& wheel : car.wheels) {
        hash.Add(wheel.killsLateralSpeedOnContact);
        hash.Add(wheel.axle);
        hash.Add(wheel.rollingRadius);
        hash.Add(wheel.surfaceHandler.restIso);
        hash.Add(wheel.surfaceHandler.currentIso);
        hash.Add(wheel.forceApplicationPoint);
        hash.Add(wheel.realTimeState);
        hash.Add(wheel.previousPhysicsState);
        hash.Add(wheel.currentPhysicsState);
        hash.Add(wheel.previousAsyncState);
        hash.Add(wheel.asyncState);
    }

    hash.Add(PowertrainHash(car));
    hash.Add(car.linearSpeedCap);
    hash.Add(car.frameHistory);
    hash.Add(car.reverseGearSpeedThreshold);
    hash.Add(car.contacts);
    hash.Add(vehicle.wheelSurfaces.movedByUpdateSurface);
    return hash;
}

}  // namespace replay_simulation_runtime_semantic_hash_detail

u64 ReplaySimulationRuntimeSemanticHash(const ReplaySimulationRuntime::RuntimeClone& clone) noexcept
{
    namespace d = replay_simulation_runtime_semantic_hash_detail;
    SemanticHasher hash;
    hash.Add(clone.world.schemePeriodMs);
    hash.Add(clone.world.tickTimeMs);
    hash.Add(d::BodyHash(clone.body));
    hash.Add(d::VehicleHash(clone.vehicle));
    // Without a finish time only a zero byte is fed. With one, a byte of 1 comes first and then
    // the three times, so a finish time of all zeros still differs from none.
    hash.Add(clone.finishTime.has_value());
    if (clone.finishTime) {
        hash.Add(clone.finishTime->lowerBoundNs);
        hash.Add(clone.finishTime->upperBoundNs);
        hash.Add(clone.finishTime->estimatedNs);
    }
    hash.Add(clone.firstStep);
    hash.Add(clone.stuntsEnabled);
    return hash.Value();
}
