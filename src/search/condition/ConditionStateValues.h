#pragma once

#include "search/condition/EvaluateConditionProgram.h"
#include "simulation/search_arithmetic/ConditionValues.h"

#include <cstdint>

// What a condition reads of a tick of the sandbox, in the form the value
// codes are read from on the CPU and the device alike (ConditionValues.h).
namespace quenwick {

using ConditionVector = vantorel::simulation::gpu_kernels::ConditionVector;

vantorel::simulation::gpu_kernels::ConditionCar ConditionCarOfView(
    const vantorel::experimental::PhysicsSandboxStateView& view) noexcept;

vantorel::simulation::gpu_kernels::ConditionSearchValues ConditionSearchValuesOf(
    const ConditionEvaluationContext& context) noexcept;

}  // namespace quenwick
