#pragma once

#include "search/condition/EvaluateConditionProgram.h"
#include "simulation/gpu_kernels/ConditionValues.h"

#include <cstdint>

// What a value code of a condition program reads from the two ticks and the
// search, in double precision.
namespace quenwick {

using ConditionVector = vantorel::simulation::gpu_kernels::ConditionVector;

// For the vector codes (IsConditionVectorValue).
ConditionVector ReadConditionVector(std::uint32_t value,
                                    const vantorel::experimental::PhysicsSandboxStateView& previous,
                                    const vantorel::experimental::PhysicsSandboxStateView& current) noexcept;

// For the scalar codes; an unknown code reads 0.
double ReadConditionScalar(std::uint32_t value,
                           const vantorel::experimental::PhysicsSandboxStateView& previous,
                           const vantorel::experimental::PhysicsSandboxStateView& current,
                           const ConditionEvaluationContext& context) noexcept;

}  // namespace quenwick
