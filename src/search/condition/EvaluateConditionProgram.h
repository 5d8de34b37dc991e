#pragma once

#include "search/condition/ConditionProgram.h"

#include "vantorel/experimental/PhysicsSandboxStateView.h"

#include <cstdint>

namespace quenwick {

// The search's own values a condition reads. The times are wall-clock
// seconds on one clock.
struct ConditionEvaluationContext {
    std::uint64_t iterations = 0;
    double lastImprovementTimeSeconds = 0.0;
    double lastRestartTimeSeconds = 0.0;
    double currentTimeSeconds = 0.0;
};

// Whether the condition holds at the tick `current`, `previous` being the
// tick before it. A malformed program gives false. Reads its arguments only
// and allocates nothing, so worker threads share one program.
bool EvaluateConditionProgram(const ConditionProgram& program,
                              const vantorel::experimental::PhysicsSandboxStateView& previous,
                              const vantorel::experimental::PhysicsSandboxStateView& current,
                              const ConditionEvaluationContext& context) noexcept;

}  // namespace quenwick
