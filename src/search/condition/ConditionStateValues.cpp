/*
 * Turns a sandbox state view and the search's own numbers into the flat records that a condition
 * program's loads read from. Both conversions go field by field and keep no state, so a caller may
 * build one car record per tick and pass any two of them on together.
 */
#include "search/condition/ConditionStateValues.h"

#include <cstddef>

namespace quenwick {

namespace condition_state_values_detail {

using vantorel::simulation::gpu_kernels::ConditionFloats;

ConditionFloats Floats(const vantorel::Vector3& v)
{
    // Brace initialization refuses a narrowing conversion at compile time, so a component type
    // that no longer fits the kernel's would stop the build.
    return {v.x, v.y, v.z};
}

}  // namespace condition_state_values_detail

vantorel::simulation::gpu_kernels::ConditionCar ConditionCarOfView(
    const vantorel::experimental::PhysicsSandboxStateView& view) noexcept
{
    const vantorel::experimental::PhysicsSandboxCarState& state = view.car;
    vantorel::simulation::gpu_kernels::ConditionCar car;
    car.rotationX = state.rotationX;
    car.rotationY = state.rotationY;
    car.rotationZ = state.rotationZ;
    car.rotationW = state.rotationW;
    car.position = condition_state_values_detail::Floats(state.position);
    car.linearSpeed = condition_state_values_detail::Floats(state.linearSpeed);
    car.localSpeed = condition_state_values_detail::Floats(state.localSpeed);
    car.angularSpeed = condition_state_values_detail::Floats(state.angularSpeed);
    car.freeWheeling = state.freeWheeling;
    car.lateralContact = state.lateralContact;
    car.sliding = state.sliding;
    car.gear = state.gear;
    car.rpm = state.rpm;
    car.turningRate = state.turningRate;
    car.turboType = state.turboType;
    car.turboBoostFactor = state.turboBoostFactor;
    // The value codes name four wheels per quantity, 0 to 3, and the sandbox's wheel order is
    // kept.
    for (std::size_t i = 0; i < 4; ++i) {
        car.wheelContact[i] = state.wheelContact[i];
        car.wheelSliding[i] = state.wheelSliding[i];
        car.wheelSurface[i] = state.wheelSurface[i];
    }
    // The count sits on the view beside the car state, which is why the whole view is passed in.
    car.checkpointCount = view.checkpointsCollected;
    return car;
}

vantorel::simulation::gpu_kernels::ConditionSearchValues ConditionSearchValuesOf(
    const ConditionEvaluationContext& context) noexcept
{
    // The values go in by position: the three times are all doubles, so swapping two of them would
    // still compile.
    return {context.iterations, context.lastImprovementTimeSeconds, context.lastRestartTimeSeconds,
            context.currentTimeSeconds};
}

}  // namespace quenwick
