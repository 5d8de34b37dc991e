#pragma once

#include "search/condition/ConditionProgram.h"
#include "search/evaluation/IterationEvaluator.h"
#include "search/gpu/CudaSearchSession.h"
#include "search/gpu/PrepareCudaSearch.h"
#include "search/mutation/InputMutator.h"
#include "search/records/SearchRunControl.h"

#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace quenwick {

// What an algorithm's run works on; it owns none of it.
struct SearchExecutionContext {
    // A GPU winner replayed on the CPU reference: the state at its tick, and
    // a capture of it.
    struct ResolvedCudaWinner {
        StateView view;
        vantorel::experimental::PhysicsSandboxState state;
    };
    using CudaWinnerResolver = std::function<ResolvedCudaWinner(const InputEventList& inputs, std::uint32_t tick)>;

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
    // Set on GPU runs only; blocks the calling thread until the answer is in.
    CudaWinnerResolver resolveCudaWinner;

    // What a run on the GPU backend hands the device.
    struct CudaRun {
        CudaSearchPreparation preparation;
        std::uint32_t batchSize = 0;
        bool calibrationEnabled = false;
        bool sessionSpecializationEnabled = true;
        // Null for the device of this build.
        const CudaSearchDevice* device = nullptr;
    };
    // Present on GPU runs only.
    std::optional<CudaRun> cuda;
};

}  // namespace quenwick
