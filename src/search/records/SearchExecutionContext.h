#pragma once

#include "search/condition/ConditionProgram.h"
#include "search/evaluation/IterationEvaluator.h"
#include "search/mutation/InputMutator.h"
#include "search/records/SearchRunControl.h"

#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstdint>

namespace quenwick {

// What an algorithm's run works on; it owns none of it.
struct SearchExecutionContext {
    // Loaded; branched, advanced and restored by the run.
    vantorel::experimental::PhysicsSandbox& sandbox;
    std::uint32_t tickDurationMs = 10;
    InputMutator& mutator;
    const IterationEvaluator& evaluator;
    // May be null.
    const SearchRunControl* runControl = nullptr;
    std::uint32_t simulationHorizonMs = 0;
    // May be null.
    const ConditionProgram* conditionProgram = nullptr;
    // Wall-clock seconds when the context was filled: the condition
    // program's first last-improvement and last-restart time.
    double lastRestartTimeSeconds = 0.0;
};

}  // namespace quenwick
