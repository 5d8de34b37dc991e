/*
 * Stores inputs and control plans as a shared, constant base with an optional patch over it, and
 * answers reads as though the patch were already merged. An input window hides the base events
 * within its time bounds and supplies its own; a plan's replacement overrides ticks from one index
 * on. Event positions come from binary searches, so every event list must be sorted by time.
 * Control events are found by the positions of their sandbox events, so the paired lists must
 * match index for index.
 */
#include "validation/api/sandbox/SandboxInputStorage.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace vantorel::detail {

using SandboxInputIterator = PhysicsSandboxInputEvents::const_iterator;

// Together with FirstEventAfter this encloses equal times: for 0, 10, 10, 20 and a time of 10,
// this gives index 1 and the other index 3.
SandboxInputIterator FirstEventAtOrAfter(SandboxInputIterator begin, SandboxInputIterator end, s64 timeMs)
{
    return std::partition_point(begin, end, [&](const PhysicsSandboxInputEvent& event) { return event.timeMs < timeMs; });
}

SandboxInputIterator FirstEventAfter(SandboxInputIterator begin, SandboxInputIterator end, s64 timeMs)
{
    return std::partition_point(begin, end,
                                [&](const PhysicsSandboxInputEvent& event) { return event.timeMs <= timeMs; });
}

std::shared_ptr<const SandboxInputStorage> SandboxInputStorage::Full(PhysicsSandboxInputEvents events,
                                                                     ControlInputEvents controlEvents)
{
    auto storage = std::make_shared<SandboxInputStorage>();
    storage->base = std::make_shared<const PhysicsSandboxInputEvents>(std::move(events));
    storage->controlBase = std::make_shared<const ControlInputEvents>(std::move(controlEvents));
    return storage;
}

std::size_t SandboxInputStorage::Size() const
{
    if (!base) {
        return 0;
    }
    if (!window) {
        return base->size();
    }
    // Both window bounds are inclusive. With base times 0, 10, 20, 30 and a window from 10 to 20
    // holding one event, the size is 4 - 2 + 1 = 3.
    const SandboxInputIterator first = FirstEventAtOrAfter(base->begin(), base->end(), window->minimumTimeMs);
    const SandboxInputIterator last = FirstEventAfter(first, base->end(), window->maximumTimeMs);
    return base->size() - static_cast<std::size_t>(std::distance(first, last)) + window->events.size();
}

PhysicsSandboxInputEvents SandboxInputStorage::Materialize() const
{
    if (!base) {
        return {};
    }
    if (!window) {
        return *base;
    }
    const SandboxInputIterator first = FirstEventAtOrAfter(base->begin(), base->end(), window->minimumTimeMs);
    const SandboxInputIterator last = FirstEventAfter(first, base->end(), window->maximumTimeMs);
    PhysicsSandboxInputEvents events;
    events.reserve(Size());
    // Base before the window, the window, then base after it: time order holds as long as the
    // window's events lie within its bounds.
    events.insert(events.end(), base->begin(), first);
    events.insert(events.end(), window->events.begin(), window->events.end());
    events.insert(events.end(), last, base->end());
    return events;
}

ControlInputEvents SandboxInputStorage::MaterializeControl() const
{
    return MaterializeControlBetween(std::numeric_limits<s64>::min(), std::numeric_limits<s64>::max());
}

PhysicsSandboxInputEvents SandboxInputStorage::MaterializeThrough(s64 limitMs) const
{
    if (!base) {
        return {};
    }
    const SandboxInputIterator baseEnd = FirstEventAfter(base->begin(), base->end(), limitMs);
    // A window that starts after the limit cannot change the result.
    if (!window || window->minimumTimeMs > limitMs) {
        return PhysicsSandboxInputEvents(base->begin(), baseEnd);
    }
    const SandboxInputIterator first = FirstEventAtOrAfter(base->begin(), base->end(), window->minimumTimeMs);
    // Capping at the limit keeps resume from passing baseEnd. With base times 0, 10, 20, 30, a
    // window from 10 to 20 and a limit of 15, both are index 2 and no base event follows the
    // window's.
    const SandboxInputIterator resume = FirstEventAfter(first, base->end(), std::min(window->maximumTimeMs, limitMs));
    PhysicsSandboxInputEvents events(base->begin(), first);
    const SandboxInputIterator windowEnd = FirstEventAfter(window->events.begin(), window->events.end(), limitMs);
    events.insert(events.end(), window->events.begin(), windowEnd);
    if (resume < baseEnd) {
        events.insert(events.end(), resume, baseEnd);
    }
    return events;
}

ControlInputEvents SandboxInputStorage::MaterializeControlBetween(s64 afterMs, s64 limitMs) const
{
    ControlInputEvents events;
    // The range excludes afterMs and includes limitMs, so calls that pass the last limit as the
    // next afterMs neither repeat nor skip an event.
    if (!base || !controlBase || afterMs >= limitMs) {
        return events;
    }
    // The control lists run in step with the sandbox's: the same indices.
    const auto appendBase = [&](SandboxInputIterator from, SandboxInputIterator to) {
        // The clamps below can put from beyond to, as when the range begins inside the window;
        // that must append nothing.
        if (from < to) {
            events.insert(events.end(), controlBase->begin() + (from - base->begin()),
                          controlBase->begin() + (to - base->begin()));
        }
    };
    const auto inRange = [&](const PhysicsSandboxInputEvents& list) {
        const SandboxInputIterator from = FirstEventAfter(list.begin(), list.end(), afterMs);
        return std::pair(from, FirstEventAfter(from, list.end(), limitMs));
    };
    const auto [baseFrom, baseTo] = inRange(*base);
    if (!window) {
        appendBase(baseFrom, baseTo);
        return events;
    }
    const SandboxInputIterator windowFirst = FirstEventAtOrAfter(base->begin(), base->end(), window->minimumTimeMs);
    const SandboxInputIterator windowLast = FirstEventAfter(windowFirst, base->end(), window->maximumTimeMs);
    appendBase(baseFrom, std::min(baseTo, windowFirst));
    const auto [windowFrom, windowTo] = inRange(window->events);
    events.insert(events.end(), window->controlEvents.begin() + (windowFrom - window->events.begin()),
                  window->controlEvents.begin() + (windowTo - window->events.begin()));
    // For base times 0, 10, 20, 30, a window from 10 to 20 and a range from 5 to 30, the first
    // append is empty and this one starts at index 3, adding only the event at 30.
    appendBase(std::max(baseFrom, windowLast), baseTo);
    return events;
}

std::shared_ptr<const SandboxControlPlanStorage> SandboxControlPlanStorage::Full(ReplayControlTickRuns plan)
{
    auto storage = std::make_shared<SandboxControlPlanStorage>();
    // Read before the plan is moved away on the next line.
    storage->consistentTicks = plan.TickCount();
    storage->base = std::make_shared<const ReplayControlTickRuns>(std::move(plan));
    return storage;
}

std::size_t SandboxControlPlanStorage::Size() const
{
    return base ? base->TickCount() : 0;
}

ReplayControlTick SandboxControlPlanStorage::Tick(std::size_t index) const
{
    // The first test keeps the unsigned subtraction from wrapping. An index outside the
    // replacement needs a base.
    if (index >= replacementBegin && index - replacementBegin < replacement.TickCount()) {
        return replacement.Tick(index - replacementBegin);
    }
    return base->Tick(index);
}

void SandboxControlPlanStorage::CopyTicks(std::size_t begin, std::span<ReplayControlTick> out) const
{
    const std::size_t replacementEnd = replacementBegin + replacement.TickCount();
    // Each pass copies one stretch from one source. With a replacement over ticks 5 to 7, six
    // ticks from 3 come as two from the base, three from the replacement and one from the base.
    while (!out.empty()) {
        std::size_t count = out.size();
        if (begin >= replacementBegin && begin < replacementEnd) {
            count = std::min(count, replacementEnd - begin);
            replacement.CopyTicks(begin - replacementBegin, out.first(count));
        } else {
            if (begin < replacementBegin && replacementBegin < replacementEnd) {
                count = std::min(count, replacementBegin - begin);
            }
            base->CopyTicks(begin, out.first(count));
        }
        begin += count;
        out = out.subspan(count);
    }
}

ReplayControlTickRuns SandboxControlPlanStorage::Materialize() const
{
    ReplayControlTickRuns plan;
    if (!base) {
        return plan;
    }
    if (replacement.Empty()) {
        return *base;
    }
    // Clipped to the base, so the merged plan keeps the length that Size reports; replacementBegin
    // must not lie beyond that length.
    const std::size_t replacementEnd = std::min(replacementBegin + replacement.TickCount(), base->TickCount());
    plan.AppendRange(*base, 0, replacementBegin);
    plan.AppendRange(replacement, 0, replacementEnd - replacementBegin);
    plan.AppendRange(*base, replacementEnd, base->TickCount());
    return plan;
}

std::vector<ReplayControlTick> SandboxControlPlanStorage::CopyRange(std::size_t begin, std::size_t count) const
{
    std::vector<ReplayControlTick> ticks(count);
    CopyTicks(begin, ticks);
    return ticks;
}

std::optional<ReplayControlLayingState> SandboxControlPlanStorage::StateBefore(std::size_t index) const
{
    // Beyond consistentTicks no laying state is given; the index equal to it is still answered.
    if (!base || index > consistentTicks) {
        return std::nullopt;
    }
    // The state before the replacement's first tick comes from the base. With a replacement over
    // ticks 5 to 7, index 5 asks the base, 6 to 8 the replacement, and 9 the base again.
    if (index > replacementBegin && index - replacementBegin <= replacement.TickCount()) {
        return replacement.StateBefore(index - replacementBegin);
    }
    return base->StateBefore(index);
}

}  // namespace vantorel::detail
