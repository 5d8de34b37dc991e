#include "search/condition/EvaluateConditionProgram.h"

#include "search/condition/ConditionStateValues.h"
#include "simulation/gpu_kernels/ConditionMachine.h"

namespace quenwick {

namespace evaluate_condition_program_detail {

// The two ticks and the search's values, as the shared machine loads them.
struct ViewValues {
    const vantorel::experimental::PhysicsSandboxStateView& previous;
    const vantorel::experimental::PhysicsSandboxStateView& current;
    const ConditionEvaluationContext& context;

    bool IsVector(std::uint32_t value) const { return IsConditionVectorValue(value); }
    double Scalar(std::uint32_t value) const { return ReadConditionScalar(value, previous, current, context); }
    ConditionVector Vector(std::uint32_t value) const { return ReadConditionVector(value, previous, current); }
};

}  // namespace evaluate_condition_program_detail

bool EvaluateConditionProgram(const ConditionProgram& program,
                              const vantorel::experimental::PhysicsSandboxStateView& previous,
                              const vantorel::experimental::PhysicsSandboxStateView& current,
                              const ConditionEvaluationContext& context) noexcept
{
    return vantorel::simulation::gpu_kernels::RunConditionProgram(
        program.instructions.data(), static_cast<std::uint32_t>(program.instructions.size()),
        evaluate_condition_program_detail::ViewValues{previous, current, context});
}

}  // namespace quenwick
