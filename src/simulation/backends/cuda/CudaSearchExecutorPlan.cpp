/*
 * Turns a search configuration into a plan: which baseline events are fixed, which can change, how
 * the changes are stored and how much room they need. The check has to pass first, because
 * planning relies on it for a nonzero tick, ordered times and counts that fit 32 bits. Planning
 * then cuts the events at the mutable boundary and again at the horizon, shifts modifier windows
 * to the same relative time, picks one storage mode and builds the index lists for it. Refusals
 * are returned as literal texts and null means success. The storage functions at the end are pure
 * arithmetic on a finished plan.
 */
#include "simulation/backends/cuda/CudaSearchExecutorPlan.h"

#include "simulation/backends/cuda/CudaSearchLaunchPlan.h"
#include "simulation/gpu_kernels/BranchControls.h"
#include "simulation/search_arithmetic/EventListMutators.h"

#include <algorithm>
#include <limits>

namespace vantorel::simulation {

namespace cuda_search_executor_plan_detail {

constexpr s64 AnalogLimit = 65536;
// Keeps the boundary, and so times made relative to it, within the signed 32-bit range of an event
// time.
constexpr s64 LargestTimeMs = std::numeric_limits<s32>::max();
constexpr u64 LargestCount = std::numeric_limits<u32>::max();

bool Is(const CudaSearchInputEvent& event, CudaSearchAction action)
{
    return event.action == static_cast<u32>(action);
}

// Analog values may reach either limit, switch values are 0 or 1, and any other kind passes
// unchecked.
bool ValueInRange(const CudaSearchInputEvent& event)
{
    if (event.valueKind == CudaSearchAnalogValue) {
        return event.value >= -AnalogLimit && event.value <= AnalogLimit;
    }
    if (event.valueKind == CudaSearchSwitchValue) {
        return event.value == 0 || event.value == 1;
    }
    return true;
}

// Both ends belong to the window, so a window of 0 to 0 still holds events at time 0.
bool Inside(const CudaSearchWindow& window, s64 timeMs)
{
    return timeMs >= window.minimumTimeMs && timeMs <= window.maximumTimeMs;
}

bool IsAnalogSteer(const CudaSearchInputEvent& event)
{
    return Is(event, CudaSearchAction::Steer) && event.valueKind == CudaSearchAnalogValue;
}

// Counts both ends: from 1000 to 1100 in ticks of 10 gives 100 / 10 + 1 = 11. The tick must not be
// 0 and the end must not lie before the start, or the cast to unsigned would give a huge count.
u64 EvaluationTickCount(const CudaSearchExecutorConfiguration& configuration)
{
    return static_cast<u64>(configuration.evaluationEndTimeMs - configuration.evaluationStartTimeMs) /
               configuration.tickDurationMs +
           1;
}

// Stays at the largest value instead of wrapping, so an oversized bound is later cut down to the
// event capacity and does not turn into a small one.
u64 SaturatingAdd(u64 a, u64 b)
{
    return a > std::numeric_limits<u64>::max() - b ? std::numeric_limits<u64>::max() : a + b;
}

u64 SaturatingMultiply(u64 a, u64 b)
{
    return b != 0 && a > std::numeric_limits<u64>::max() / b ? std::numeric_limits<u64>::max() : a * b;
}

// Events before the boundary set the branch controls; the rest become relative.
bool SplitAtBoundary(const CudaSearchExecutorConfiguration& configuration, CudaSearchExecutorPlan& plan,
                     std::vector<CudaSearchInputEvent>& suffix)
{
    // Starting at 0 and comparing with "less than" lets several events share a time but refuses
    // unsorted ones.
    s64 previous = 0;
    for (const CudaSearchInputEvent& event : configuration.baselineInputs) {
        if (event.timeMs < 0 || event.timeMs < previous || !ValueInRange(event)) {
            return false;
        }
        previous = event.timeMs;
        // An event exactly on the boundary is still mutable. With branch time 1000 and tick 10 the
        // boundary is 1010: an event at 1000 goes to the prefix, 1010 becomes 0 and 1030 becomes
        // 20.
        if (event.timeMs < plan.mutableBoundaryMs) {
            plan.prefixInputs.push_back(event);
            // Applied in time order, so the controls end up as they stand just before the
            // boundary.
            gpu_kernels::ApplyBranchControlEvent(plan.branchControls, event);
        } else {
            CudaSearchInputEvent relative = event;
            relative.timeMs = static_cast<s32>(event.timeMs - plan.mutableBoundaryMs);
            suffix.push_back(relative);
        }
    }
    return true;
}

// Separates the events that can matter to the evaluation or a modifier from a tail after the
// horizon. Modifier windows must already be relative to the boundary, as suffix times are.
bool SplitAtHorizon(const CudaSearchExecutorConfiguration& configuration, std::vector<CudaSearchInputEvent>& suffix,
                    CudaSearchExecutorPlan& plan)
{
    // The legacy pipeline keeps the whole suffix in the window, so it has no tail and its capacity
    // is not reduced.
    if (configuration.useLegacyMutationPipelineForTesting) {
        plan.windowInputs = std::move(suffix);
        return true;
    }
    // The horizon is the latest of the evaluation end and all window ends. An evaluation end of
    // 500 and windows ending at 300 and 800 give 800, and an event at 800 still counts as inside.
    s64 horizon = configuration.evaluationEndTimeMs - plan.mutableBoundaryMs;
    for (const CudaSearchModifierConfiguration& modifier : plan.modifiers) {
        horizon = std::max(horizon, modifier.window.maximumTimeMs);
    }
    if (horizon < 0) {
        return false;
    }
    s64 previous = 0;
    for (const CudaSearchInputEvent& event : suffix) {
        if (event.timeMs < 0 || event.timeMs < previous) {
            return false;
        }
        previous = event.timeMs;
        (event.timeMs <= horizon ? plan.windowInputs : plan.tailInputs).push_back(event);
    }
    if (plan.windowEventCapacity < plan.tailInputs.size()) {
        return false;
    }
    // The tail keeps its places within the total: a capacity of 100 with 30 tail events leaves 70.
    // That is still enough for the window events, because the capacity was at least the size of
    // the whole suffix.
    plan.windowEventCapacity -= static_cast<u32>(plan.tailInputs.size());
    return true;
}

// Only model 5 looks at water; a model without a case of its own falls back to the generic
// kernels.
CudaHandlingSpecialization HandlingOf(const CudaPackedStaticConfigurationHeader& header)
{
    switch (header.tuning.handlingModel) {
    case 0:
    case 1: return CudaHandlingSpecialization::Legacy;
    case 5:
        return header.water.present != 0 ? CudaHandlingSpecialization::GearedDriveWater
                                         : CudaHandlingSpecialization::GearedDriveDry;
    default: return CudaHandlingSpecialization::Generic;
    }
}

// True when values are in range, times never decrease and no action occurs twice at one time.
// Different actions may share a time. The plan's choice of storage mode rests on this answer.
bool Canonical(const std::vector<CudaSearchInputEvent>& inputs)
{
    for (std::size_t index = 0; index < inputs.size(); ++index) {
        const CudaSearchInputEvent& event = inputs[index];
        if (!ValueInRange(event) || (index > 0 && event.timeMs < inputs[index - 1].timeMs)) {
            return false;
        }
        // Sorted by time, so a repeat at one time lies among the same-time run before it.
        for (std::size_t earlier = index; earlier-- > 0 && inputs[earlier].timeMs == event.timeMs;) {
            if (inputs[earlier].action == event.action) {
                return false;
            }
        }
    }
    return true;
}

// Bounds the edits one candidate can need, as changes to existing window events plus added events.
// It saturates throughout, because the modifier counts are not limited here.
u64 EditCapacity(const CudaSearchExecutorConfiguration& configuration, const CudaSearchExecutorPlan& plan)
{
    u64 existing = 0;
    u64 added = 0;
    const u64 tick = configuration.tickDurationMs;
    for (const CudaSearchModifierConfiguration& modifier : plan.modifiers) {
        switch (modifier.kind) {
        case CudaSearchModifierKind::RandomSteering:
            existing += static_cast<u64>(std::count_if(plan.windowInputs.begin(), plan.windowInputs.end(),
                                                       [&](const CudaSearchInputEvent& event) {
                                                           return IsAnalogSteer(event) &&
                                                                  Inside(modifier.window, event.timeMs);
                                                       }));
            break;
        case CudaSearchModifierKind::ExistingEvent: existing = SaturatingAdd(existing, modifier.maximumCount); break;
        case CudaSearchModifierKind::SmoothSteering: {
            // The negative case is clamped to 0 before the cast. A time parameter of 50 with tick
            // 10 gives 10 radius ticks; a 60 ms window gives 6, so each smoothing takes min(10, 6)
            // + 1 = 7 events, and a count of 3 adds 21.
            const u64 radiusTicks = static_cast<u64>(std::max<s64>(2 * modifier.timeParameterMs, 0)) / tick;
            const u64 windowTicks =
                static_cast<u64>(std::max<s64>(modifier.window.maximumTimeMs - modifier.window.minimumTimeMs, 0)) / tick;
            added = SaturatingAdd(added, SaturatingMultiply(std::min(radiusTicks, windowTicks) + 1, modifier.minimumCount));
            break;
        }
        case CudaSearchModifierKind::InputInsertion:
            for (const CudaSearchChannel* channel : {&modifier.steering, &modifier.accelerate, &modifier.brake}) {
                // A channel with a hold time counts two events for each insertion, so a maximum of
                // 5 adds 10; without a hold it adds 5.
                if (channel->enabled != 0) {
                    added = SaturatingAdd(added, SaturatingMultiply(channel->maximumCount,
                                                                    channel->maximumHoldMs > 0 ? 2 : 1));
                }
            }
            break;
        case CudaSearchModifierKind::InputDeletion: break;
        }
    }
    // Existing edits cannot outnumber the window events, however many modifiers overlap. With 12
    // counted, 8 window inputs, 6 added and a capacity of 10, this is min(10, 8 + 6) = 10.
    return std::min<u64>(plan.windowEventCapacity,
                         SaturatingAdd(std::min<u64>(existing, plan.windowInputs.size()), added));
}

// Looks only at the kind of event, not at its time, so the caller has to test the window as well.
// Modifier kinds other than changing or deleting existing events give false.
bool MayEdit(const CudaSearchModifierConfiguration& modifier, const CudaSearchInputEvent& event)
{
    if (modifier.kind == CudaSearchModifierKind::ExistingEvent) {
        return gpu_kernels::IsPerturbationCandidate(event.action, event.valueKind, modifier.optionFlags);
    }
    // Both actions fall under the one accelerate channel.
    const bool accelerate = Is(event, CudaSearchAction::Accelerate) || Is(event, CudaSearchAction::Gas);
    const bool brake = Is(event, CudaSearchAction::Brake);
    if (modifier.kind == CudaSearchModifierKind::InputDeletion) {
        return (Is(event, CudaSearchAction::Steer) && modifier.steering.enabled != 0) ||
               (accelerate && modifier.accelerate.enabled != 0) || (brake && modifier.brake.enabled != 0);
    }
    return false;
}

// Needs the storage mode to be chosen already. Compact steering and sparse events exclude each
// other, so at most one of the two parts fills its lists.
void IndexInputs(CudaSearchExecutorPlan& plan)
{
    if (plan.compactSteering) {
        // Offsets lead from a window input to its compact column and indices lead back. If inputs
        // 1 and 3 of 4 qualify, the offsets are -1, 0, -1, 1 and the indices 1, 3, so every entry
        // other than -1 is a valid column.
        plan.compactInputOffsets.assign(plan.windowInputs.size(), -1);
        for (std::size_t index = 0; index < plan.windowInputs.size(); ++index) {
            const CudaSearchInputEvent& event = plan.windowInputs[index];
            const bool inWindow = std::any_of(plan.modifiers.begin(), plan.modifiers.end(),
                                              [&](const CudaSearchModifierConfiguration& modifier) {
                                                  return Inside(modifier.window, event.timeMs);
                                              });
            if (IsAnalogSteer(event) && inWindow) {
                plan.compactInputOffsets[index] = static_cast<s32>(plan.compactInputIndices.size());
                plan.compactInputIndices.push_back(static_cast<u32>(index));
            }
        }
    }
    const bool edits = std::any_of(plan.modifiers.begin(), plan.modifiers.end(), [](const auto& modifier) {
        return modifier.kind == CudaSearchModifierKind::ExistingEvent ||
               modifier.kind == CudaSearchModifierKind::InputDeletion;
    });
    if (plan.sparseEvents && edits) {
        for (std::size_t index = 0; index < plan.windowInputs.size(); ++index) {
            const CudaSearchInputEvent& event = plan.windowInputs[index];
            // An event that several modifiers may edit is listed once, and the list is ascending
            // because the inputs are walked in order.
            if (std::any_of(plan.modifiers.begin(), plan.modifiers.end(), [&](const auto& modifier) {
                    return Inside(modifier.window, event.timeMs) && MayEdit(modifier, event);
                })) {
                plan.sharedEligibleIndices.push_back(static_cast<u32>(index));
            }
        }
    }
}

}  // namespace cuda_search_executor_plan_detail

// Checks what planning and sizing later take for granted, without looking at the events
// themselves, which the splitting does. Returns null when the configuration can be used.
const char* CheckCudaSearchExecutorConfiguration(const CudaSearchExecutorConfiguration& configuration) noexcept
{
    namespace d = cuda_search_executor_plan_detail;
    constexpr const char* invalid = "invalid CUDA search executor configuration";
    const CudaSearchExecutorConfiguration& c = configuration;
    const s64 tick = c.tickDurationMs;
    // The tick is subtracted from the limit, not added to the branch time, so the test cannot
    // overflow. Evaluation may start no earlier than the mutable boundary, one tick after the
    // branch. The event limit lets the capacity be narrowed to 32 bits later.
    if (c.deviceScene == nullptr || c.deviceStaticConfiguration == nullptr || c.maximumBatchSize == 0 || tick == 0 ||
        c.maximumEventCount < c.baselineInputs.size() || c.maximumEventCount > d::LargestCount ||
        c.baselineTicks.empty() || c.modifiers.empty() || c.branchTimeMs < 0 ||
        c.branchTimeMs > d::LargestTimeMs - tick || c.evaluationStartTimeMs < c.branchTimeMs + tick ||
        c.evaluationEndTimeMs < c.evaluationStartTimeMs) {
        return invalid;
    }
    // Only computed after the checks above, which rule out a zero tick and a reversed range.
    const u64 evaluationTicks = d::EvaluationTickCount(c);
    // The tick is an index from 0, so with 11 evaluation ticks 10 is the last one accepted.
    if (c.incumbent && c.incumbent->evaluationTick >= evaluationTicks) {
        return invalid;
    }
    if (evaluationTicks > d::LargestCount) {
        return "CUDA evaluation timeline is too large";
    }
    return nullptr;
}

// Expects a configuration that passed the check above. The order of the steps matters, since each
// reads plan fields set by earlier ones. The plan is reset only once the header is accepted, and a
// later refusal leaves it partly filled, so it must not be used then.
const char* PlanCudaSearchExecutor(const CudaSearchExecutorConfiguration& configuration,
                                   const CudaPackedStaticConfigurationHeader& header, CudaSearchExecutorPlan& plan)
{
    namespace d = cuda_search_executor_plan_detail;
    if (header.magic != CudaPackedStaticConfigurationHeader::Magic ||
        header.schemaVersion != CudaPackedStaticConfigurationHeader::SchemaVersion) {
        return "invalid CUDA static configuration header";
    }
    plan = CudaSearchExecutorPlan{};
    plan.mutableBoundaryMs = configuration.branchTimeMs + configuration.tickDurationMs;
    std::vector<CudaSearchInputEvent> suffix;
    if (!d::SplitAtBoundary(configuration, plan, suffix)) {
        return "CUDA search inputs cannot be partitioned at the mutable boundary";
    }
    // Cannot wrap, because the check requires room for all baseline inputs and the prefix is a
    // part of them. A maximum of 200 with 50 prefix events leaves 150.
    plan.windowEventCapacity = static_cast<u32>(configuration.maximumEventCount - plan.prefixInputs.size());
    plan.modifiers = configuration.modifiers;
    for (CudaSearchModifierConfiguration& modifier : plan.modifiers) {
        // A window ending exactly on the boundary is kept and becomes 0 to 0; one that ends
        // earlier could not touch any mutable event.
        if (modifier.window.maximumTimeMs < plan.mutableBoundaryMs) {
            return "CUDA modifier window does not intersect the mutable suffix";
        }
        // With a boundary of 1010 a window from 500 to 2000 becomes 0 to 990: the start is first
        // raised to the boundary, so it cannot go negative.
        modifier.window.minimumTimeMs = std::max(modifier.window.minimumTimeMs, plan.mutableBoundaryMs) -
                                        plan.mutableBoundaryMs;
        modifier.window.maximumTimeMs -= plan.mutableBoundaryMs;
    }
    if (!d::SplitAtHorizon(configuration, suffix, plan)) {
        return "CUDA search inputs cannot be partitioned at the materialization horizon";
    }
    plan.handlingSpecialization = d::HandlingOf(header);
    plan.collisionShapeCount = header.collisionShapes.count;
    plan.baselineTickCount = static_cast<u32>(std::min<u64>(configuration.baselineTicks.size(), d::LargestCount));
    plan.evaluationTickCount = static_cast<u32>(d::EvaluationTickCount(configuration));
    // One tick with an action flag or a checkpoint respawn is enough to clear this, and it takes
    // part in choosing the kernel variant.
    plan.plainTicks = std::all_of(configuration.baselineTicks.begin(), configuration.baselineTicks.end(),
                                  [](const CudaControlTick& tick) {
                                      return tick.actionFlags == 0 && tick.respawnAtCheckpointCount == 0;
                                  });
    plan.stuntRules = CudaSearchRunsStuntRules(configuration.branchState.stuntsEnabled != 0, configuration.evaluator.kind);
    // Judges only the window events, so this has to follow the split at the horizon.
    plan.canonicalInputs = d::Canonical(plan.windowInputs);
    const bool allRandomSteering = std::all_of(plan.modifiers.begin(), plan.modifiers.end(), [](const auto& modifier) {
        return modifier.kind == CudaSearchModifierKind::RandomSteering;
    });
    // Exactly one of the three modes is set here, while the legacy pipeline leaves all of them
    // off. Inputs that are not canonical always take coalesced edits, whatever the modifiers are.
    if (!configuration.useLegacyMutationPipelineForTesting) {
        plan.compactSteering = plan.canonicalInputs && allRandomSteering;
        plan.sparseEvents = plan.canonicalInputs && !allRandomSteering;
        plan.coalescedEdits = !plan.canonicalInputs;
    }
    // Full input lists per candidate are needed in these two modes; this also guarantees that the
    // input scratch exists whenever coalesced edits may want to share it.
    plan.materializedInputs = configuration.useLegacyMutationPipelineForTesting || plan.coalescedEdits;
    plan.editIndexScratch = plan.materializedInputs ||
                            std::any_of(plan.modifiers.begin(), plan.modifiers.end(), [](const auto& modifier) {
                                return modifier.kind == CudaSearchModifierKind::ExistingEvent ||
                                       modifier.kind == CudaSearchModifierKind::InputInsertion ||
                                       modifier.kind == CudaSearchModifierKind::InputDeletion;
                            });
    if (plan.coalescedEdits) {
        plan.editCapacity = static_cast<u32>(d::EditCapacity(configuration, plan));
        plan.coalescedInputCount = static_cast<u32>(plan.windowInputs.size());
        // The limits are the largest 16-bit and 8-bit values, so one larger action or kind, or a
        // capacity above 65535, selects the wide form for the whole plan.
        plan.narrowEdits = plan.windowEventCapacity <= 65535 &&
                           std::all_of(plan.windowInputs.begin(), plan.windowInputs.end(), [](const auto& event) {
                               return event.action <= 65535 && event.valueKind <= 255;
                           });
    }
    d::IndexInputs(plan);
    return nullptr;
}

// Gives the bytes for all candidates together. For 2 candidates, 3 edits each and 5 inputs, the
// wide form takes 2 * (60 + 8 + 20) = 176 bytes. The narrow form takes 72 + 16 + 8 = 96, plus 2 *
// 2 * 5 = 20, which makes 116.
u64 CudaCoalescedEditStorageBytes(const CudaSearchExecutorPlan& plan, u32 candidateCount) noexcept
{
    if (!plan.coalescedEdits) {
        return 0;
    }
    const u64 n = candidateCount;
    const u64 edits = n * plan.editCapacity;
    const u64 inputs = plan.coalescedInputCount;
    if (!plan.narrowEdits) {
        return n * (20 * u64{plan.editCapacity} + 8 + 4 * inputs);
    }
    // The last term takes one byte for each edit, rounded up to a multiple of 4, so 6 edits take 8
    // bytes.
    u64 words = 12 * edits + 8 * n + (edits + 3) / 4 * 4;
    words += words % 2;
    return 2 * n * inputs + words;
}

// Tells whether the edits fit into scratch counted at 16 bytes a slot. With 2 candidates and a
// window capacity of 6 there are 12 slots or 192 bytes, so 176 bytes of edits fit. The answer must
// be taken for the same capacity as storageBytes.
bool CudaEditsShareScratch(const CudaSearchExecutorPlan& plan, u32 capacity, u64 storageBytes) noexcept
{
    const u64 slots = u64{capacity} * plan.windowEventCapacity;
    // The slot limit comes first because 16 times a larger number would not fit 64 bits, and a
    // wrapped product could give the wrong answer.
    return plan.coalescedEdits && slots <= (u64{1} << 60) - 1 && 16 * slots >= storageBytes;
}

}  // namespace vantorel::simulation
