/*
 * Compiles a short condition script once and times the evaluation of the compiled program on a
 * fixed pair of states. The instruction count is reported beside the time, so a slower result can
 * be told apart from a longer program.
 */
#include "search/condition/CompileConditionScript.h"
#include "search/condition/EvaluateConditionProgram.h"

#include <benchmark/benchmark.h>


namespace {

using namespace quenwick;
using vantorel::experimental::PhysicsSandboxStateView;

// Five lines that read speed, position, gear, orientation and the search's
// clock: what the search pays per candidate tick before it scores one.
constexpr const char* kFiveLineScript =
    "kmh(car.speed) >= 100\n"
    "distance(car.pos, var(bf_target_point)) < 300\n"
    "car.gear >= 2\n"
    "deg(car.pitch) < 30\n"
    "time_since(last_improvement.time) < 60";

void BM_EvaluateFiveLineCondition(benchmark::State& state)
{
    // The variable's name must match the one the script passes to var.
    const ConditionScriptCompilation compiled =
        CompileConditionScript(kFiveLineScript, {{"bf_target_point", {100.0, 10.0, 50.0, true}}});
    if (!compiled.condition) {
        state.SkipWithError("the script does not compile");
        return;
    }
    PhysicsSandboxStateView previous;
    PhysicsSandboxStateView current;
    // This position lies about 22.4 from the target point, well within the script's limit of 300:
    // the differences are 20, -0.5 and -10.
    current.car.position = {120.0f, 9.5f, 40.0f};
    current.car.linearSpeed = {30.0f, 0.5f, 12.0f};
    current.car.rotationY = 0.1f;
    current.car.rotationW = 0.99498744f;
    current.car.gear = 3;
    const ConditionEvaluationContext context{1000, 100.0, 0.0, 130.0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateConditionProgram(*compiled.condition, previous, current, context));
        // Makes the compiler assume memory may have changed, so it cannot reuse an earlier
        // evaluation.
        benchmark::ClobberMemory();
    }
    state.counters["instructions"] = static_cast<double>(compiled.condition->instructions.size());
}
BENCHMARK(BM_EvaluateFiveLineCondition);

}  // namespace
