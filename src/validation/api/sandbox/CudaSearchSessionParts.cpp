/*
 * Checks a search request against the sandbox's current position and turns both into the
 * executor's configuration and the session's own facts. PrepareCudaSearchSessionParts reads the
 * view first, then settles times, timeline and event capacity before it allocates the parts. Later
 * steps rely on those checks for their index arithmetic and narrowing casts. A refusal at any step
 * drops the partly filled parts, so the caller receives both halves or an error.
 */
#include "validation/api/sandbox/CudaSearchSessionParts.h"

#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "validation/api/sandbox/CudaSearchSessionRequest.h"
#include "validation/api/sandbox/SandboxInputConversion.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace vantorel::experimental {

namespace cuda_search_session_parts_detail {

using Code = PhysicsSandboxErrorCode;
using Parts = PhysicsSandboxResult<CudaSearchSessionParts>;
namespace sim = vantorel::simulation;

Parts Refuse(Code code, const std::string& diagnostic)
{
    return Parts::Failure(CudaSearchSessionError(code, diagnostic));
}

// The first mutation must fall exactly one tick after the branch, and the evaluation window must
// lie at or after it, on tick boundaries and within the duration. With a tick of 10 and a branch
// at 1000, the earliest mutation must be 1010; a window of 1010 to 1500 passes for a duration of
// 1500, while an end of 1495 with a start of 1505 fails on order.
bool TimesValid(const PhysicsSandboxCudaSearchConfiguration& c, s64 branchMs, s64 tick, u64 durationMs)
{
    return c.earliestMutationTimeMs == branchMs + tick && c.evaluationStartTimeMs >= c.earliestMutationTimeMs &&
           c.evaluationEndTimeMs >= c.evaluationStartTimeMs &&
           static_cast<u64>(c.evaluationEndTimeMs) <= durationMs && c.evaluationStartTimeMs % tick == 0 &&
           c.evaluationEndTimeMs % tick == 0;
}

sim::CudaSearchIncumbent Incumbent(const PhysicsSandboxCudaIncumbent& seed)
{
    sim::CudaSearchIncumbent incumbent;
    incumbent.mutation = seed.mutation;
    // An absent id becomes 0. The caller has already refused a set mutation without an id, so this
    // fallback only reaches seeds that carry no mutation.
    incumbent.candidateId = seed.candidateId.value_or(0);
    // The cast loses nothing because the caller refuses counts above the 32-bit maximum first.
    incumbent.mutationCount = static_cast<u32>(seed.mutationCount);
    incumbent.evaluationTick = seed.evaluationTick;
    incumbent.score = seed.score;
    incumbent.timeMs = seed.timeMs;
    incumbent.detail0 = seed.detail0;
    incumbent.detail1 = seed.detail1;
    incumbent.preciseFinish = seed.preciseFinish;
    return incumbent;
}

sim::CudaSearchConditionConfiguration Condition(const PhysicsSandboxCudaCondition& source)
{
    sim::CudaSearchConditionConfiguration condition;
    condition.lastImprovementTimeSeconds = source.lastImprovementTimeSeconds;
    condition.lastRestartTimeSeconds = source.lastRestartTimeSeconds;
    for (const PhysicsSandboxCudaConditionInstruction& instruction : source.instructions) {
        // Opcode and value cross over by number, so the request's enums and the executor's must
        // keep the same numbering.
        condition.instructions.push_back({static_cast<sim::CudaSearchConditionOpcode>(instruction.opcode),
                                          static_cast<sim::CudaSearchConditionValue>(instruction.value), instruction.x,
                                          instruction.y, instruction.z});
    }
    return condition;
}

}  // namespace cuda_search_session_parts_detail

PhysicsSandboxError CudaSearchSessionError(PhysicsSandboxErrorCode code, const std::string& diagnostic)
{
    PhysicsSandboxError error = detail::SandboxError(code, "");
    // Replaces whatever diagnostic the helper set, so the caller's text arrives unchanged.
    error.diagnostic = diagnostic;
    return error;
}

PhysicsSandboxResult<CudaSearchSessionParts> PrepareCudaSearchSessionParts(
    PhysicsSandbox::Impl& sandbox, const PhysicsSandboxCudaSearchConfiguration& c)
{
    namespace d = cuda_search_session_parts_detail;
    using d::Code;
    PhysicsSandboxResult<PhysicsSandboxStateView> view = sandbox.ReadView();
    if (!view) {
        return d::Parts::Failure(std::move(view).Error());
    }
    const u32 tickMs = sandbox.options.tickDurationMs;
    const s64 tick = tickMs;
    const s64 branchMs = static_cast<s64>(view.Value().timeMs);
    if (!d::TimesValid(c, branchMs, tick, view.Value().durationMs)) {
        return d::Refuse(Code::InvalidRequest, "CUDA search times are invalid or unaligned");
    }
    // The division is exact, since TimesValid has required the end to lie on a tick.
    const auto endRaceTicks = static_cast<u64>(c.evaluationEndTimeMs / tick);
    const std::size_t prestartTicks = sandbox.prestartTicks;
    // The first test keeps the sum in the second from wrapping, so their order matters. The second
    // refuses a sandbox already past the end of evaluation; a cursor exactly at the end passes.
    if (endRaceTicks > std::numeric_limits<std::size_t>::max() - prestartTicks ||
        sandbox.cursor > prestartTicks + endRaceTicks) {
        return d::Refuse(Code::InvalidRequest, "CUDA search timeline is out of range");
    }
    // Cursors count prestart ticks too: with 260 prestart ticks, a tick of 10 and an end at 1500,
    // the end cursor is 260 + 150 = 410.
    const std::size_t endCursor = prestartTicks + static_cast<std::size_t>(endRaceTicks);
    // The baseline loop below reads the plan by index up to endCursor, so the plan has to cover
    // that whole range.
    if (!sandbox.controlPlan || sandbox.controlPlan->Size() < endCursor) {
        return d::Refuse(Code::InvalidRequest, "CUDA search timeline exceeds the Simulation horizon");
    }
    const PhysicsSandboxInputEvents events = sandbox.inputs->Materialize();
    // Splits the events at the first one beyond the horizon, which separates early from late only
    // if they are in time order. An event exactly at the horizon stays early: for a horizon of
    // 5000, events at 0, 5000 and 5010 give two source events and one late event.
    const auto late = std::find_if(events.begin(), events.end(), [&](const PhysicsSandboxInputEvent& event) {
        return static_cast<s64>(event.timeMs) > static_cast<s64>(sandbox.simulationHorizonMs);
    });
    const auto sourceCount = static_cast<std::size_t>(late - events.begin());
    const std::optional<std::size_t> maximumEvents = CudaSearchMaximumEventCount(sourceCount, c.modifiers, tickMs);
    if (!maximumEvents) {
        return d::Refuse(Code::InvalidRequest, "CUDA modifier pipeline event capacity is unsupported");
    }

    CudaSearchSessionParts parts;
    parts.configuration = std::make_unique<simulation::CudaSearchExecutorConfiguration>();
    simulation::CudaSearchExecutorConfiguration& e = *parts.configuration;
    e.maximumBatchSize = c.maximumBatchSize;
    e.tickDurationMs = tickMs;
    e.prestartDurationMs = sandbox.options.prestartDurationMs;
    e.branchTimeMs = branchMs;
    e.evaluationStartTimeMs = c.evaluationStartTimeMs;
    e.evaluationEndTimeMs = c.evaluationEndTimeMs;
    e.maximumEventCount = *maximumEvents;
    e.useLegacyMutationPipelineForTesting = c.useLegacyMutationPipelineForTesting;
    e.captureBestState = c.captureBestState;
    if (c.incumbent) {
        // Both rules must hold before Incumbent runs, because it narrows the count and replaces a
        // missing id with 0.
        if (c.incumbent->mutationCount > std::numeric_limits<u32>::max() ||
            (c.incumbent->mutation && !c.incumbent->candidateId)) {
            return d::Refuse(Code::InvalidRequest, "invalid CUDA incumbent seed");
        }
        e.incumbent = d::Incumbent(*c.incumbent);
    }
    ReplaySimulationSession& simulation = *sandbox.session;
    // A specialization the simulation already holds is reused; otherwise it is prepared and then
    // fetched again. Failure to prepare ends the call instead of continuing without the
    // specialization that was requested.
    if (c.useSessionSpecialization) {
        e.sessionSpecialization = simulation.CudaSearchSpecialization();
        if (!e.sessionSpecialization) {
            std::string diagnostic;
            if (!simulation.PrepareCudaSearchSpecialization(&diagnostic)) {
                return d::Refuse(Code::SimulationFailed,
                                 diagnostic.empty() ? "The optional fast CUDA kernel is unavailable" : diagnostic);
            }
            e.sessionSpecialization = simulation.CudaSearchSpecialization();
        }
    }
    // One flattened tick for each cursor from the current one up to, but not including, endCursor:
    // cursor 300 with end 410 gives 110 ticks. The range check above keeps this subtraction from
    // wrapping.
    e.baselineTicks.reserve(endCursor - sandbox.cursor);
    for (std::size_t cursor = sandbox.cursor; cursor < endCursor; ++cursor) {
        e.baselineTicks.push_back(simulation::FlattenCudaControlTick(sandbox.controlPlan->Tick(cursor)));
    }
    e.baselineInputs.reserve(sourceCount);
    std::transform(events.begin(), late, std::back_inserter(e.baselineInputs), ToCudaSearchInput);
    // The executor gets only the number of late events; the events themselves go to the session
    // below.
    e.lateInputCount = static_cast<u32>(events.end() - late);
    // Fills the modifiers and the weight table together, because smooth modifiers refer to their
    // weights by offset into that table.
    if (!ConvertCudaSearchModifiers(c.modifiers, tickMs, e.modifiers, e.smoothWeights)) {
        return d::Refuse(Code::InvalidRequest, "CUDA smooth-steering weight table is too large");
    }
    e.evaluator = ConvertCudaSearchEvaluator(c.evaluator);
    if (c.condition) {
        // A request without a condition leaves the configuration's default, but one that is
        // present needs at least one instruction; 256 are accepted and 257 refused.
        if (c.condition->instructions.empty() || c.condition->instructions.size() > 256) {
            return d::Refuse(Code::InvalidRequest, "CUDA condition program must contain between 1 and 256 instructions");
        }
        e.condition = d::Condition(*c.condition);
    }

    parts.session = std::make_unique<PhysicsSandboxCudaSearchSession::Impl>();
    PhysicsSandboxCudaSearchSession::Impl& impl = *parts.session;
    impl.inputs = sandbox.inputs;
    // Copied into the session because the materialized events belong to this call.
    impl.lateInputs.assign(late, events.end());
    impl.controlPlan = sandbox.controlPlan;
    impl.scenarioFingerprint = sandbox.scenarioFingerprint;
    impl.validationSeed = sandbox.inputMetadata.validationSeed;
    impl.tickDurationMs = tickMs;
    impl.prestartDurationMs = sandbox.options.prestartDurationMs;
    // This is the simulation horizon that split off the late events, not the view's duration that
    // bounded the evaluation times.
    impl.durationMs = sandbox.simulationHorizonMs;
    impl.timelineMode = sandbox.options.timelineMode;
    impl.prestartTicks = prestartTicks;
    impl.mapEnvironment = view.Value().mapEnvironment;
    impl.vehicleModel = view.Value().vehicleModel;
    impl.playMode = view.Value().playMode;
    return d::Parts::Success(std::move(parts));
}

}  // namespace vantorel::experimental
