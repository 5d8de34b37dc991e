/*
 * Lets the bisection over substep durations search for the finish, and turns a search that found
 * nothing into an empty result.
 */
#include "simulation/runtime/finish/FinishTimeRefinement.h"

#include "simulation/gpu_kernels/FinishTimeBisection.h"

std::optional<vantorel::FinishTimeEstimate> RefineReplayFinishTime(const ReplayFinishSubstep& substep,
                                                                   const ReplayFinishProbe& probe)
{
    // An empty std::function throws when it is called, so it never reaches the bisection.
    if (!probe) {
        return std::nullopt;
    }
    const vantorel::simulation::gpu_kernels::FinishBisection bisection = vantorel::simulation::gpu_kernels::BisectFinishTime(
        {substep.tickTimeMs, substep.substepStartSeconds, substep.substepDurationSeconds}, probe);
    if (!bisection.found) {
        return std::nullopt;
    }
    return bisection.estimate;
}
