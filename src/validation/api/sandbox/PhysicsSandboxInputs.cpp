#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include "simulation/control/BuildReplayControlPlan.h"
#include "simulation/control/ReplayControlPlanRequest.h"
#include "validation/api/sandbox/SandboxInputConversion.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace vantorel::experimental {

namespace physics_sandbox_inputs_detail {

using Code = PhysicsSandboxErrorCode;
using Count = PhysicsSandboxResult<std::size_t>;
using Plan = PhysicsSandboxResult<ReplayControlPlan>;

template <typename T>
PhysicsSandboxResult<T> Fail(Code code, const char* diagnostic)
{
    return PhysicsSandboxResult<T>::Failure(detail::SandboxError(code, diagnostic));
}

bool IsAnalogValid(const PhysicsSandboxInputEvent& event)
{
    return event.value.kind != PhysicsSandboxInputValueKind::Analog ||
           DodoFormat::IsAnalogInputStateValid(event.value.analog);
}

// The events before the current time must be the same, in the same order.
bool KeepsPast(const PhysicsSandboxInputEvents& current, const PhysicsSandboxInputEvents& given, s64 currentTimeMs)
{
    const auto before = [&](const PhysicsSandboxInputEvent& event) { return event.timeMs < currentTimeMs; };
    PhysicsSandboxInputEvents oldPast;
    std::copy_if(current.begin(), current.end(), std::back_inserter(oldPast), before);
    PhysicsSandboxInputEvents newPast;
    std::copy_if(given.begin(), given.end(), std::back_inserter(newPast), before);
    return std::equal(oldPast.begin(), oldPast.end(), newPast.begin(), newPast.end(), detail::SameInputEvent);
}

enum class Control { Steering, Acceleration, Braking };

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
    s64 end = maximumTimeMs;
    for (const Control control : {Control::Steering, Control::Acceleration, Control::Braking}) {
        const auto drives = [&](const PhysicsSandboxInputEvent& event) { return Drives(event.action, control); };
        const bool affected = std::any_of(windowBegin, windowEnd, drives) || std::any_of(given.begin(), given.end(), drives);
        if (!affected || end >= horizonMs) {
            continue;
        }
        const auto next = std::find_if(windowEnd, baseline.end(), drives);
        const s64 candidate = next == baseline.end() ? horizonMs : std::min<s64>(next->timeMs, horizonMs);
        end = std::max(end, candidate);
    }
    return end - end % static_cast<s64>(tickMs);
}

}  // namespace physics_sandbox_inputs_detail

s64 PhysicsSandbox::Impl::CurrentTimeMs() const
{
    return (static_cast<s64>(cursor) - static_cast<s64>(prestartTicks)) * static_cast<s64>(options.tickDurationMs);
}

PhysicsSandboxResult<ReplayControlPlan> PhysicsSandbox::Impl::BuildControlPlan(
    const PhysicsSandboxInputEvents& events, std::optional<s64> durationOverrideMs) const
{
    using namespace physics_sandbox_inputs_detail;
    std::vector<DodoFormat::ReplayInputEvent> converted;
    try {
        converted.reserve(events.size());
    } catch (const std::bad_alloc&) {
        return Fail<ReplayControlPlan>(Code::AllocationFailed, "could not allocate sandbox inputs");
    }
    for (const PhysicsSandboxInputEvent& event : events) {
        const s64 absoluteMs = detail::SandboxInputTimeBaseMs + event.timeMs;
        if (absoluteMs < 0 || event.timeMs > PhysicsSandboxLatestInputTimeMs || !IsAnalogValid(event)) {
            return Fail<ReplayControlPlan>(Code::InvalidRequest, "sandbox input is out of range");
        }
        DodoFormat::ReplayInputEvent replayEvent;
        replayEvent.timeMs = static_cast<u32>(absoluteMs);
        replayEvent.action = detail::FromSandboxAction(event.action);
        replayEvent.value = detail::FromSandboxValue(event.value);
        converted.push_back(replayEvent);
    }
    DodoFormat::ReplayInputTimeline timeline;
    if (DodoFormat::ReplayInputTimeline::Create(inputMetadata, definedActions, std::move(converted), &timeline,
                                                provenance) != DodoFormat::ReplayInputTimelineCreateResult::Success) {
        return Fail<ReplayControlPlan>(Code::InvalidRequest, "sandbox input timeline is invalid");
    }
    const s64 durationMs = durationOverrideMs.value_or(static_cast<s64>(simulationHorizonMs));
    if (durationMs < 0 || durationMs > static_cast<s64>(std::numeric_limits<s32>::max())) {
        return Fail<ReplayControlPlan>(Code::InvalidRequest, "sandbox control duration is out of range");
    }
    ReplayControlPlanRequest request(timeline);
    request.controlTickMs = options.tickDurationMs;
    request.validationDurationMs = static_cast<s32>(durationMs);
    request.validationPrestartMs = options.prestartDurationMs;
    request.inputTimeBaseMs = static_cast<u32>(detail::SandboxInputTimeBaseMs);
    request.enableRaceSimulationAfterMs = static_cast<s32>(options.prestartDurationMs);
    request.establishRaceSpawnAtMs = 0;
    const bool stunts = route.validationMode == detail::ReplayValidationMode::Stunts;
    request.baseActions.enableStuntsSimulation = stunts;
    request.baseActions.stuntsTimeLimitMs =
        stunts ? challengeMetadata.stuntsTimeLimitMs.value_or(DodoFormat::DefaultChallengeStuntsTimeLimitMs) : 0;
    ReplayControlPlan plan;
    if (BuildReplayControlPlan(request, &plan) != ReplayControlPlanBuildResult::Success || plan.ticks.empty()) {
        return Fail<ReplayControlPlan>(Code::InvalidRequest, "could not build sandbox control ticks");
    }
    return Plan::Success(std::move(plan));
}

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

PhysicsSandboxResult<std::size_t> PhysicsSandbox::ReplaceInputs(PhysicsSandboxInputEvents events) noexcept
{
    using namespace physics_sandbox_inputs_detail;
    return detail::GuardSandbox<Count>(
        [&]() -> Count {
            if (!impl_ || !impl_->loaded) {
                return Fail<std::size_t>(Code::InvalidSandbox, "sandbox has no loaded scenario");
            }
            const PhysicsSandboxInputEvents current =
                impl_->inputs ? impl_->inputs->Materialize() : PhysicsSandboxInputEvents{};
            if (!KeepsPast(current, events, impl_->CurrentTimeMs())) {
                return Fail<std::size_t>(Code::InvalidRequest, "past sandbox inputs are immutable");
            }
            Plan plan = impl_->BuildControlPlan(events, std::nullopt);
            if (!plan) {
                return Count::Failure(std::move(plan).Error());
            }
            if (impl_->cursor > plan.Value().ticks.size()) {
                return Fail<std::size_t>(Code::InvalidRequest, "input replacement ends before current tick");
            }
            const std::size_t count = events.size();
            auto inputs = detail::SandboxInputStorage::Full(std::move(events));
            auto controlPlan = detail::SandboxControlPlanStorage::Full(std::move(plan).Value());
            impl_->inputs = std::move(inputs);
            impl_->controlPlan = std::move(controlPlan);
            return Count::Success(count);
        },
        "allocation failed while replacing inputs", "unexpected sandbox input replacement failure");
}

PhysicsSandboxResult<std::size_t> PhysicsSandbox::ReplaceInputWindow(std::int64_t minimumTimeMs,
                                                                     std::int64_t maximumTimeMs,
                                                                     PhysicsSandboxInputEvents events) noexcept
{
    using namespace physics_sandbox_inputs_detail;
    return detail::GuardSandbox<Count>(
        [&]() -> Count {
            const s64 tick = impl_ ? static_cast<s64>(impl_->options.tickDurationMs) : 0;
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
            std::shared_ptr<const PhysicsSandboxInputEvents> baseline =
                impl_->inputs->window ? std::make_shared<const PhysicsSandboxInputEvents>(impl_->inputs->Materialize())
                                      : impl_->inputs->base;
            if (!baseline) {
                return Fail<std::size_t>(Code::InvalidSandbox, "sandbox inputs are unavailable");
            }
            const auto windowBegin = detail::FirstEventAtOrAfter(baseline->begin(), baseline->end(), minimumTimeMs);
            const auto windowEnd = detail::FirstEventAfter(windowBegin, baseline->end(), maximumTimeMs);
            const s64 replacementEndMs =
                ReplacementEnd(*baseline, windowBegin, windowEnd, events, maximumTimeMs,
                               static_cast<s64>(impl_->simulationHorizonMs), impl_->options.tickDurationMs);

            auto inputs = std::make_shared<detail::SandboxInputStorage>();
            inputs->base = std::move(baseline);
            inputs->window = detail::SandboxInputWindow{minimumTimeMs, maximumTimeMs, std::move(events)};

            Plan partial = impl_->BuildControlPlan(inputs->MaterializeThrough(replacementEndMs), replacementEndMs);
            if (!partial) {
                return Count::Failure(std::move(partial).Error());
            }
            const detail::SandboxControlPlanStorage& current = *impl_->controlPlan;
            std::shared_ptr<const ReplayControlPlan> basePlan =
                current.replacement.empty() ? current.base
                                            : std::make_shared<const ReplayControlPlan>(current.Materialize());
            const std::vector<ReplayControlTick>& ticks = partial.Value().ticks;
            const s64 firstClockMs = static_cast<s64>(impl_->options.prestartDurationMs) + minimumTimeMs;
            const auto begin = std::find_if(ticks.begin(), ticks.end(), [&](const ReplayControlTick& replayTick) {
                return static_cast<s64>(replayTick.timeMs) >= firstClockMs;
            });
            if (!basePlan || ticks.size() > basePlan->ticks.size()) {
                return Fail<std::size_t>(Code::InvalidRequest, "sandbox input window exceeds the control plan");
            }
            auto controlPlan = std::make_shared<detail::SandboxControlPlanStorage>();
            controlPlan->base = std::move(basePlan);
            controlPlan->replacementBegin = static_cast<std::size_t>(begin - ticks.begin());
            controlPlan->replacement.assign(begin, ticks.end());

            const std::size_t count = inputs->Size();
            impl_->inputs = std::move(inputs);
            impl_->controlPlan = std::move(controlPlan);
            return Count::Success(count);
        },
        "allocation failed while replacing input window", "unexpected sandbox input window failure");
}

}  // namespace vantorel::experimental
