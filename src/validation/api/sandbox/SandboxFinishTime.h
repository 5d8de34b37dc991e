#pragma once

#include "engine/core/Types.h"
#include "vantorel/experimental/PhysicsSandboxStateView.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"

#include <optional>

namespace vantorel::detail {

// Moves the simulation's finish onto the race clock of a view: the estimate's
// bounds lose the pre-start (floored at 0) and give the finish in ms;
// without an estimate, a finish time in ms loses the pre-start (floored at
// 0); without either, the view has no finish.
void ApplySandboxFinish(const std::optional<FinishTimeEstimate>& estimate, const std::optional<u32>& finishTimeMs,
                        u32 prestartDurationMs, experimental::PhysicsSandboxStateView& view);

}  // namespace vantorel::detail
