/*
 * Turns a finish on the simulation's clock into race time in the view, with the estimate in
 * nanoseconds taking precedence over the plain millisecond time.
 */
#include "validation/api/sandbox/SandboxFinishTime.h"

#include "simulation/gpu_kernels/CandidateScoring.h"

namespace vantorel::detail {

void ApplySandboxFinish(const std::optional<FinishTimeEstimate>& estimate, const std::optional<u32>& finishTimeMs,
                        u32 prestartDurationMs, experimental::PhysicsSandboxStateView& view)
{
    // Both go first, so a reused view keeps no earlier finish.
    view.finishTime.reset();
    view.finishTimeMs.reset();
    if (estimate) {
        const auto shifted = [&](u64 boundNs) {
            return simulation::gpu_kernels::RaceClockFinishNs(boundNs, prestartDurationMs);
        };
        FinishTimeEstimate raceClock;
        raceClock.lowerBoundNs = shifted(estimate->lowerBoundNs);
        raceClock.upperBoundNs = shifted(estimate->upperBoundNs);
        raceClock.estimatedNs = shifted(estimate->estimatedNs);
        view.finishTime = raceClock;
        // Division drops the fraction: 12345678901 ns gives 12345 ms.
        view.finishTimeMs = static_cast<u32>(raceClock.estimatedNs / 1000000u);
    } else if (finishTimeMs) {
        // The comparison keeps the unsigned subtraction from wrapping.
        view.finishTimeMs = *finishTimeMs > prestartDurationMs ? *finishTimeMs - prestartDurationMs : 0;
    }
}

}  // namespace vantorel::detail
