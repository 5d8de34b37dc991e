/*
 * Evaluates a condition program on the CPU for one tick: both state views become car records, and
 * these go with the search values to the stack machine, whose verdict is returned as it is.
 */
#include "search/condition/EvaluateConditionProgram.h"

#include "search/condition/ConditionStateValues.h"
#include "simulation/search_arithmetic/ConditionMachine.h"

namespace quenwick {

bool EvaluateConditionProgram(const ConditionProgram& program,
                              const vantorel::experimental::PhysicsSandboxStateView& previous,
                              const vantorel::experimental::PhysicsSandboxStateView& current,
                              const ConditionEvaluationContext& context) noexcept
{
    namespace kernels = vantorel::simulation::gpu_kernels;
    // Each car is read once, however many loads the program makes.
    const kernels::ConditionCar previousCar = ConditionCarOfView(previous);
    const kernels::ConditionCar currentCar = ConditionCarOfView(current);
    // The machine gets pointers to the two local cars, valid only during this call. A program
    // holds at most 256 instructions, so narrowing the size to 32 bits loses nothing.
    return kernels::RunConditionProgram(program.instructions.data(),
                                        static_cast<std::uint32_t>(program.instructions.size()),
                                        kernels::ConditionCarValues{&previousCar, &currentCar,
                                                                    ConditionSearchValuesOf(context)});
}

}  // namespace quenwick
