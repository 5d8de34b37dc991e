/*
 * Reads and replaces a sandbox's input events and keeps the control plan, the ticks made from
 * those events, in step with them. A full replacement converts the whole list and builds a plan up
 * to the simulation horizon. A window replacement lays just the ticks its change can reach and
 * places them over the existing plan. In both cases the new inputs and the new plan are built
 * aside and assigned together at the end, so a rejected request leaves the sandbox as it was.
 * Events before the current time cannot be changed.
 */
#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include "simulation/control/BuildReplayControlPlan.h"
#include "validation/api/sandbox/SandboxInputConversion.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace vantorel::experimental {

namespace physics_sandbox_inputs_detail {

using Code = PhysicsSandboxErrorCode;
using Count = PhysicsSandboxResult<std::size_t>;
using Plan = PhysicsSandboxResult<ReplayControlTickRuns>;

template <typename T>
PhysicsSandboxResult<T> Fail(Code code, const char* diagnostic)
{
    return PhysicsSandboxResult<T>::Failure(detail::SandboxError(code, diagnostic));
}

// Events of another kind pass without a look at their analog field, which has no meaning for them.
bool IsAnalogValid(const PhysicsSandboxInputEvent& event)
{
    return event.value.kind != PhysicsSandboxInputValueKind::Analog ||
           DodoFormat::IsAnalogInputStateValid(event.value.analog);
}

// The events before the current time must be the same, in the same order.
bool KeepsPast(const PhysicsSandboxInputEvents& current, const PhysicsSandboxInputEvents& given, s64 currentTimeMs)
{
    // The comparison is strict, so an event at exactly the current time may still change. At 100
    // ms, an event at 90 is fixed and one at 100 is not.
    const auto before = [&](const PhysicsSandboxInputEvent& event) { return event.timeMs < currentTimeMs; };
    PhysicsSandboxInputEvents oldPast;
    std::copy_if(current.begin(), current.end(), std::back_inserter(oldPast), before);
    PhysicsSandboxInputEvents newPast;
    std::copy_if(given.begin(), given.end(), std::back_inserter(newPast), before);
    // The four-iterator form also compares the lengths, so adding or dropping a past event fails
    // just as altering one does.
    return std::equal(oldPast.begin(), oldPast.end(), newPast.begin(), newPast.end(), detail::SameInputEvent);
}

// The controls whose held value can outlast a window. Actions are grouped by control because
// Accelerate and Gas both set the acceleration, so either one ends the hold of the other.
enum class Control { Steering, Acceleration, Braking };

// An action outside these groups drives none of the three controls, so it does not extend a
// replacement beyond its window.
bool Drives(PhysicsSandboxInputAction action, Control control)
{
    switch (control) {
    case Control::Steering: return action == PhysicsSandboxInputAction::Steer;
    case Control::Acceleration:
        return action == PhysicsSandboxInputAction::Accelerate || action == PhysicsSandboxInputAction::Gas;
    case Control::Braking: return action == PhysicsSandboxInputAction::Brake;
    }
    return false;
}

// How far a window's change can reach: a control the window touches holds
// its new value until the baseline's next event for it (or the horizon).
s64 ReplacementEnd(const PhysicsSandboxInputEvents& baseline, PhysicsSandboxInputEvents::const_iterator windowBegin,
                   PhysicsSandboxInputEvents::const_iterator windowEnd, const PhysicsSandboxInputEvents& given,
                   s64 maximumTimeMs, s64 horizonMs, u32 tickMs)
{
    // The result starts at the window's own end and can only grow from there, since each control
    // takes the maximum.
    s64 end = maximumTimeMs;
    for (const Control control : {Control::Steering, Control::Acceleration, Control::Braking}) {
        const auto drives = [&](const PhysicsSandboxInputEvent& event) { return Drives(event.action, control); };
        // Baseline events inside the window count as well as the given ones: removing an event
        // changes the control just as adding one does.
        const bool affected = std::any_of(windowBegin, windowEnd, drives) || std::any_of(given.begin(), given.end(), drives);
        if (!affected || end >= horizonMs) {
            continue;
        }
        // The search starts behind the window, because baseline events inside it are being
        // replaced and cannot end the hold.
        const auto next = std::find_if(windowEnd, baseline.end(), drives);
        const s64 candidate = next == baseline.end() ? horizonMs : std::min<s64>(next->timeMs, horizonMs);
        end = std::max(end, candidate);
    }
    // Rounded down to a tick. With 10 ms ticks, a window up to 200 that steers and a next baseline
    // Steer at 345 give 340: the tick at 350 takes in the event at 345, so the old plan is right
    // again from there.
    return end - end % static_cast<s64>(tickMs);
}

// The ticks that a window changes, from the first at or after its minimum
// to the replacement end.
struct Replacement {
    ReplayControlTickRuns ticks;
    // Index in the whole plan, pre-start included, at which the first of these ticks goes.
    std::size_t begin = 0;
    // The ticks of the plan built for the replacement end.
    std::size_t planTickCount = 0;
    // Of the plan with the replacement laid over it.
    std::size_t consistentTicks = 0;
};

// Laid on from the latest tick before the window whose laying state follows
// the inputs, so that the cost follows the window and the events up to the
// replacement end, not the ticks before it: the ticks are the ones a plan
// of all inputs up to the end would give.
PhysicsSandboxResult<Replacement> LayReplacement(const PhysicsSandbox::Impl& impl,
                                                 const detail::SandboxInputStorage& inputs, s64 minimumTimeMs,
                                                 s64 endMs)
{
    // The request starts without events, since which ones are needed depends on the resume tick
    // found below.
    std::optional<ReplayControlPlanRequest> request = impl.PlanRequest({}, endMs);
    if (!request) {
        return Fail<Replacement>(Code::InvalidRequest, "sandbox control duration is out of range");
    }
    const auto tick = static_cast<s64>(impl.options.tickDurationMs);
    const auto prestart = static_cast<s64>(impl.options.prestartDurationMs);
    Replacement replacement;
    // Counts the pre-start too: with a pre-start of 1000 ms, 10 ms ticks and an end at 340 ms, the
    // plan has 134 ticks.
    replacement.planTickCount = static_cast<std::size_t>((prestart + endMs) / tick);
    if (replacement.planTickCount == 0) {
        return Fail<Replacement>(Code::InvalidRequest, "could not build sandbox control ticks");
    }
    // The tick whose clock time is the pre-start plus the minimum.
    replacement.begin = impl.prestartTicks + static_cast<std::size_t>(minimumTimeMs / tick) - 1;

    const detail::SandboxControlPlanStorage& current = *impl.controlPlan;
    // Resuming is possible only if the inputs are sampled in time order, and not past the current
    // plan's consistent ticks, since the laying state recorded after those does not follow from
    // the inputs.
    std::size_t resumeAt = request->SamplesInputsInTimeOrder() ? std::min(replacement.begin, current.consistentTicks) : 0;
    std::optional<ReplayControlLayingState> state = current.StateBefore(resumeAt);
    // Without a stored state for that tick the laying begins at tick 0 with a fresh state, which
    // costs more but gives the same ticks.
    if (!state) {
        resumeAt = 0;
        state = ReplayControlLayingState{};
    }
    // Tick resumeAt - 1 took the events up to its clock time, in race time.
    const s64 takenThroughMs =
        resumeAt == 0 ? std::numeric_limits<s64>::min() : static_cast<s64>(resumeAt) * tick - prestart;
    const detail::ControlInputEvents events = inputs.MaterializeControlBetween(takenThroughMs, endMs);
    request->inputEvents = events;
    ReplayControlTickRuns laid;
    if (ResumeReplayControlTickRuns(*request, ReplayControlResume{resumeAt, *state}, &laid) !=
            ReplayControlPlanBuildResult::Success ||
        laid.Empty()) {
        return Fail<Replacement>(Code::InvalidRequest, "could not build sandbox control ticks");
    }
    // The ticks before the window were laid only to carry the state up to it, so they are dropped
    // here. With a begin of 109 and a resume at 60, the first 49 are skipped.
    replacement.ticks.AppendRange(laid, replacement.begin - resumeAt, laid.TickCount());
    // If the laying resumed right at the window, the plan follows the inputs through the
    // replacement's last tick: a begin of 109 and 25 ticks give 134. Otherwise the ticks laid
    // ahead of the window were dropped and the plan keeps its old ones there, so the count cannot
    // exceed what was consistent before.
    replacement.consistentTicks = resumeAt == replacement.begin
                                      ? replacement.begin + replacement.ticks.TickCount()
                                      : std::min(current.consistentTicks, replacement.begin);
    return PhysicsSandboxResult<Replacement>::Success(std::move(replacement));
}

}  // namespace physics_sandbox_inputs_detail

// Race time of the cursor, which counts the pre-start ticks as well. The casts come before the
// subtraction so that a cursor inside the pre-start gives a negative time: cursor 50 with 100
// pre-start ticks of 10 ms is -500.
s64 PhysicsSandbox::Impl::CurrentTimeMs() const
{
    return (static_cast<s64>(cursor) - static_cast<s64>(prestartTicks)) * static_cast<s64>(options.tickDurationMs);
}

// Checks the range of every event first and the order in a second pass, so a list with both faults
// reports the range. An empty list converts to an empty result.
PhysicsSandboxResult<detail::ControlInputEvents> PhysicsSandbox::Impl::ConvertInputs(
    const PhysicsSandboxInputEvents& events) const
{
    using namespace physics_sandbox_inputs_detail;
    using Converted = PhysicsSandboxResult<detail::ControlInputEvents>;
    detail::ControlInputEvents converted;
    // Reserving up front gives an allocation failure its own diagnostic here and spares the later
    // push_back calls from growing the vector.
    try {
        converted.reserve(events.size());
    } catch (const std::bad_alloc&) {
        return Fail<detail::ControlInputEvents>(Code::AllocationFailed, "could not allocate sandbox inputs");
    }
    for (const PhysicsSandboxInputEvent& event : events) {
        const s64 absoluteMs = detail::AbsoluteInputTimeMs(event);
        if (absoluteMs < 0 || event.timeMs > PhysicsSandboxLatestInputTimeMs || !IsAnalogValid(event)) {
            return Fail<detail::ControlInputEvents>(Code::InvalidRequest, "sandbox input is out of range");
        }
    }
    // Starts at the smallest value so that the first event passes the order check even at a
    // negative time.
    s64 previousMs = std::numeric_limits<s64>::min();
    for (const PhysicsSandboxInputEvent& event : events) {
        // Equal times are accepted and keep their given order; only a step backwards is refused.
        if (event.timeMs < previousMs || !detail::FitsReplayInputTimeline(event)) {
            return Fail<detail::ControlInputEvents>(Code::InvalidRequest, "sandbox input timeline is invalid");
        }
        previousMs = event.timeMs;
        converted.push_back(detail::ControlInputEventOf(event));
    }
    return Converted::Success(std::move(converted));
}

// Gives no request for a duration that is negative or too large for s32. The narrowing cast below
// depends on that check.
std::optional<ReplayControlPlanRequest> PhysicsSandbox::Impl::PlanRequest(
    std::span<const ReplayControlInputEvent> events, s64 durationMs) const
{
    if (durationMs < 0 || durationMs > static_cast<s64>(std::numeric_limits<s32>::max())) {
        return std::nullopt;
    }
    ReplayControlPlanRequest request(events);
    request.controlTickMs = options.tickDurationMs;
    request.validationDurationMs = static_cast<s32>(durationMs);
    request.validationPrestartMs = options.prestartDurationMs;
    request.inputTimeBaseMs = static_cast<u32>(detail::SandboxInputTimeBaseMs);
    request.enableRaceSimulationAfterMs = static_cast<s32>(options.prestartDurationMs);
    request.establishRaceSpawnAtMs = 0;
    const bool stunts = route.validationMode == detail::ReplayValidationMode::Stunts;
    request.baseActions.enableStuntsSimulation = stunts;
    // Outside stunts mode the limit is 0; in stunts mode a challenge without its own limit gets
    // the default one.
    request.baseActions.stuntsTimeLimitMs =
        stunts ? challengeMetadata.stuntsTimeLimitMs.value_or(DodoFormat::DefaultChallengeStuntsTimeLimitMs) : 0;
    return request;
}

// Without an override the plan runs to the simulation horizon. A build that succeeds but yields no
// ticks counts as a failure, so callers get at least one tick.
PhysicsSandboxResult<ReplayControlTickRuns> PhysicsSandbox::Impl::BuildControlPlan(
    std::span<const ReplayControlInputEvent> events, std::optional<s64> durationOverrideMs) const
{
    using namespace physics_sandbox_inputs_detail;
    const std::optional<ReplayControlPlanRequest> request =
        PlanRequest(events, durationOverrideMs.value_or(static_cast<s64>(simulationHorizonMs)));
    if (!request) {
        return Fail<ReplayControlTickRuns>(Code::InvalidRequest, "sandbox control duration is out of range");
    }
    ReplayControlTickRuns plan;
    if (BuildReplayControlTickRuns(*request, &plan) != ReplayControlPlanBuildResult::Success || plan.Empty()) {
        return Fail<ReplayControlTickRuns>(Code::InvalidRequest, "could not build sandbox control ticks");
    }
    return Plan::Success(std::move(plan));
}

// For callers that hold only public events. ReplaceInputs uses the other overload because it also
// keeps the converted events.
PhysicsSandboxResult<ReplayControlTickRuns> PhysicsSandbox::Impl::BuildControlPlan(
    const PhysicsSandboxInputEvents& events, std::optional<s64> durationOverrideMs) const
{
    PhysicsSandboxResult<detail::ControlInputEvents> converted = ConvertInputs(events);
    if (!converted) {
        return PhysicsSandboxResult<ReplayControlTickRuns>::Failure(std::move(converted).Error());
    }
    return BuildControlPlan(converted.Value(), durationOverrideMs);
}

// Hands out a merged copy, so the caller may edit it freely; changes take effect only through one
// of the replace methods.
PhysicsSandboxResult<PhysicsSandboxInputEvents> PhysicsSandbox::ReadInputs() const noexcept
{
    using Read = PhysicsSandboxResult<PhysicsSandboxInputEvents>;
    return detail::GuardSandbox<Read>(
        [&]() -> Read {
            if (!impl_ || !impl_->loaded || !impl_->inputs) {
                return physics_sandbox_inputs_detail::Fail<PhysicsSandboxInputEvents>(
                    PhysicsSandboxErrorCode::InvalidSandbox, "sandbox has no loaded inputs");
            }
            return Read::Success(impl_->inputs->Materialize());
        },
        "could not copy sandbox inputs", "unexpected sandbox input read failure");
}

// Takes the complete list, past included: the caller has to repeat the events before the current
// time unchanged, or the call fails.
PhysicsSandboxResult<std::size_t> PhysicsSandbox::ReplaceInputs(PhysicsSandboxInputEvents events) noexcept
{
    using namespace physics_sandbox_inputs_detail;
    return detail::GuardSandbox<Count>(
        [&]() -> Count {
            if (!impl_ || !impl_->loaded) {
                return Fail<std::size_t>(Code::InvalidSandbox, "sandbox has no loaded scenario");
            }
            // A sandbox without inputs has an empty past, so events before the current time are
            // then refused.
            const PhysicsSandboxInputEvents current =
                impl_->inputs ? impl_->inputs->Materialize() : PhysicsSandboxInputEvents{};
            if (!KeepsPast(current, events, impl_->CurrentTimeMs())) {
                return Fail<std::size_t>(Code::InvalidRequest, "past sandbox inputs are immutable");
            }
            PhysicsSandboxResult<detail::ControlInputEvents> converted = impl_->ConvertInputs(events);
            if (!converted) {
                return Count::Failure(std::move(converted).Error());
            }
            Plan plan = impl_->BuildControlPlan(converted.Value(), std::nullopt);
            if (!plan) {
                return Count::Failure(std::move(plan).Error());
            }
            // The new plan must cover the ticks already run. A cursor equal to the tick count is
            // valid and means that no ticks are left.
            if (impl_->cursor > plan.Value().TickCount()) {
                return Fail<std::size_t>(Code::InvalidRequest, "input replacement ends before current tick");
            }
            // Taken before the list is moved into the storage.
            const std::size_t count = events.size();
            auto inputs = detail::SandboxInputStorage::Full(std::move(events), std::move(converted).Value());
            auto controlPlan = detail::SandboxControlPlanStorage::Full(std::move(plan).Value());
            // Both pointers change only after all steps that can fail. New storage is installed
            // instead of editing the old, because captured states share the old objects.
            impl_->inputs = std::move(inputs);
            impl_->controlPlan = std::move(controlPlan);
            return Count::Success(count);
        },
        "allocation failed while replacing inputs", "unexpected sandbox input replacement failure");
}

// Replaces the events from the minimum to the maximum, both included; an empty list clears that
// span. The bounds must be whole ticks, not before the current time and not past the horizon.
PhysicsSandboxResult<std::size_t> PhysicsSandbox::ReplaceInputWindow(std::int64_t minimumTimeMs,
                                                                     std::int64_t maximumTimeMs,
                                                                     PhysicsSandboxInputEvents events) noexcept
{
    using namespace physics_sandbox_inputs_detail;
    return detail::GuardSandbox<Count>(
        [&]() -> Count {
            const s64 tick = impl_ ? static_cast<s64>(impl_->options.tickDurationMs) : 0;
            // The order of the tests matters: the tick is 0 without an impl, and the early exit on
            // a null impl keeps the modulo from dividing by it.
            if (!impl_ || !impl_->loaded || !impl_->inputs || !impl_->controlPlan || minimumTimeMs < 0 ||
                maximumTimeMs < minimumTimeMs || minimumTimeMs % tick != 0 || maximumTimeMs % tick != 0 ||
                maximumTimeMs > static_cast<s64>(impl_->simulationHorizonMs)) {
                return Fail<std::size_t>(Code::InvalidRequest, "invalid sandbox input window");
            }
            if (minimumTimeMs < impl_->CurrentTimeMs()) {
                return Fail<std::size_t>(Code::InvalidRequest, "past sandbox inputs are immutable");
            }
            s64 previousMs = std::numeric_limits<s32>::min();
            for (const PhysicsSandboxInputEvent& event : events) {
                if (event.timeMs < minimumTimeMs || event.timeMs > maximumTimeMs) {
                    return Fail<std::size_t>(Code::InvalidRequest,
                                             "sandbox input window contains an event outside its bounds");
                }
                if (event.timeMs < previousMs) {
                    return Fail<std::size_t>(Code::InvalidRequest, "sandbox input window is not time ordered");
                }
                if (!IsAnalogValid(event)) {
                    return Fail<std::size_t>(Code::InvalidRequest,
                                             "sandbox input window contains an invalid analog value");
                }
                previousMs = event.timeMs;
            }
            // Windows do not stack: an earlier window folds into the baseline.
            const detail::SandboxInputStorage& current = *impl_->inputs;
            // Without an earlier window the base is shared instead of copied.
            std::shared_ptr<const PhysicsSandboxInputEvents> baseline =
                current.window ? std::make_shared<const PhysicsSandboxInputEvents>(current.Materialize()) : current.base;
            std::shared_ptr<const detail::ControlInputEvents> controlBaseline =
                current.window ? std::make_shared<const detail::ControlInputEvents>(current.MaterializeControl())
                               : current.controlBase;
            if (!baseline || !controlBaseline) {
                return Fail<std::size_t>(Code::InvalidSandbox, "sandbox inputs are unavailable");
            }
            PhysicsSandboxResult<detail::ControlInputEvents> converted = impl_->ConvertInputs(events);
            if (!converted) {
                return Count::Failure(std::move(converted).Error());
            }
            // These iterators point into the baseline vector, so the replacement end has to be
            // worked out before the events and the baseline pointer are moved below.
            const auto windowBegin = detail::FirstEventAtOrAfter(baseline->begin(), baseline->end(), minimumTimeMs);
            const auto windowEnd = detail::FirstEventAfter(windowBegin, baseline->end(), maximumTimeMs);
            const s64 replacementEndMs =
                ReplacementEnd(*baseline, windowBegin, windowEnd, events, maximumTimeMs,
                               static_cast<s64>(impl_->simulationHorizonMs), impl_->options.tickDurationMs);

            auto inputs = std::make_shared<detail::SandboxInputStorage>();
            inputs->base = std::move(baseline);
            inputs->controlBase = std::move(controlBaseline);
            inputs->window = detail::SandboxInputWindow{minimumTimeMs, maximumTimeMs, std::move(events),
                                                        std::move(converted).Value()};

            // Reads the new inputs but still the sandbox's old plan, from which it takes the state
            // to resume at.
            PhysicsSandboxResult<Replacement> replacement =
                LayReplacement(*impl_, *inputs, minimumTimeMs, replacementEndMs);
            if (!replacement) {
                return Count::Failure(std::move(replacement).Error());
            }
            const detail::SandboxControlPlanStorage& currentPlan = *impl_->controlPlan;
            // As with the inputs, an earlier replacement is folded into a flat base plan first,
            // since the storage holds one replacement.
            std::shared_ptr<const ReplayControlTickRuns> basePlan =
                currentPlan.replacement.Empty() ? currentPlan.base
                                                : std::make_shared<const ReplayControlTickRuns>(currentPlan.Materialize());
            // The laid ticks go over existing ones, so the base plan must be at least as long as
            // the plan up to the replacement end.
            if (!basePlan || replacement.Value().planTickCount > basePlan->TickCount()) {
                return Fail<std::size_t>(Code::InvalidRequest, "sandbox input window exceeds the control plan");
            }
            auto controlPlan = std::make_shared<detail::SandboxControlPlanStorage>();
            controlPlan->base = std::move(basePlan);
            controlPlan->replacementBegin = replacement.Value().begin;
            controlPlan->consistentTicks = replacement.Value().consistentTicks;
            controlPlan->replacement = std::move(replacement.Value().ticks);

            // Asked of the new storage, not of the events passed in, and before the pointer is
            // moved away.
            const std::size_t count = inputs->Size();
            impl_->inputs = std::move(inputs);
            impl_->controlPlan = std::move(controlPlan);
            return Count::Success(count);
        },
        "allocation failed while replacing input window", "unexpected sandbox input window failure");
}

}  // namespace vantorel::experimental
