#include "search/condition/ConditionStateValues.h"

#include <cstddef>

namespace quenwick {

namespace condition_state_values_detail {

using vantorel::Vector3;
using vantorel::experimental::PhysicsSandboxCarState;
using vantorel::experimental::PhysicsSandboxStateView;
using vantorel::simulation::gpu_kernels::ConditionCar;
using vantorel::simulation::gpu_kernels::ConditionFloats;

ConditionFloats Floats(const Vector3& v)
{
    return {v.x, v.y, v.z};
}

ConditionCar CarOf(const PhysicsSandboxStateView& view)
{
    const PhysicsSandboxCarState& state = view.car;
    ConditionCar car;
    car.rotationX = state.rotationX;
    car.rotationY = state.rotationY;
    car.rotationZ = state.rotationZ;
    car.rotationW = state.rotationW;
    car.position = Floats(state.position);
    car.linearSpeed = Floats(state.linearSpeed);
    car.localSpeed = Floats(state.localSpeed);
    car.angularSpeed = Floats(state.angularSpeed);
    car.freeWheeling = state.freeWheeling;
    car.lateralContact = state.lateralContact;
    car.sliding = state.sliding;
    car.gear = state.gear;
    car.rpm = state.rpm;
    car.turningRate = state.turningRate;
    car.turboType = state.turboType;
    car.turboBoostFactor = state.turboBoostFactor;
    for (std::size_t i = 0; i < 4; ++i) {
        car.wheelContact[i] = state.wheelContact[i];
        car.wheelSliding[i] = state.wheelSliding[i];
        car.wheelSurface[i] = state.wheelSurface[i];
    }
    car.checkpointCount = view.checkpointsCollected;
    return car;
}

}  // namespace condition_state_values_detail

ConditionVector ReadConditionVector(std::uint32_t value,
                                    const vantorel::experimental::PhysicsSandboxStateView& previous,
                                    const vantorel::experimental::PhysicsSandboxStateView& current) noexcept
{
    using condition_state_values_detail::CarOf;
    return vantorel::simulation::gpu_kernels::ReadConditionCarVector(value, CarOf(previous), CarOf(current));
}

double ReadConditionScalar(std::uint32_t value,
                           const vantorel::experimental::PhysicsSandboxStateView& previous,
                           const vantorel::experimental::PhysicsSandboxStateView& current,
                           const ConditionEvaluationContext& context) noexcept
{
    using condition_state_values_detail::CarOf;
    const vantorel::simulation::gpu_kernels::ConditionSearchValues search{
        context.iterations, context.lastImprovementTimeSeconds, context.lastRestartTimeSeconds,
        context.currentTimeSeconds};
    return vantorel::simulation::gpu_kernels::ReadConditionCarScalar(value, CarOf(previous), CarOf(current), search);
}

}  // namespace quenwick
