#include "validation/api/sandbox/SandboxInputStorage.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vantorel::detail {

using SandboxInputIterator = PhysicsSandboxInputEvents::const_iterator;

SandboxInputIterator FirstEventAtOrAfter(SandboxInputIterator begin, SandboxInputIterator end, s64 timeMs)
{
    return std::partition_point(begin, end, [&](const PhysicsSandboxInputEvent& event) { return event.timeMs < timeMs; });
}

SandboxInputIterator FirstEventAfter(SandboxInputIterator begin, SandboxInputIterator end, s64 timeMs)
{
    return std::partition_point(begin, end,
                                [&](const PhysicsSandboxInputEvent& event) { return event.timeMs <= timeMs; });
}

std::shared_ptr<const SandboxInputStorage> SandboxInputStorage::Full(PhysicsSandboxInputEvents events)
{
    auto storage = std::make_shared<SandboxInputStorage>();
    storage->base = std::make_shared<const PhysicsSandboxInputEvents>(std::move(events));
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
    events.insert(events.end(), base->begin(), first);
    events.insert(events.end(), window->events.begin(), window->events.end());
    events.insert(events.end(), last, base->end());
    return events;
}

PhysicsSandboxInputEvents SandboxInputStorage::MaterializeThrough(s64 limitMs) const
{
    if (!base) {
        return {};
    }
    const SandboxInputIterator baseEnd = FirstEventAfter(base->begin(), base->end(), limitMs);
    if (!window || window->minimumTimeMs > limitMs) {
        return PhysicsSandboxInputEvents(base->begin(), baseEnd);
    }
    const SandboxInputIterator first = FirstEventAtOrAfter(base->begin(), base->end(), window->minimumTimeMs);
    const SandboxInputIterator resume = FirstEventAfter(first, base->end(), std::min(window->maximumTimeMs, limitMs));
    PhysicsSandboxInputEvents events(base->begin(), first);
    const SandboxInputIterator windowEnd = FirstEventAfter(window->events.begin(), window->events.end(), limitMs);
    events.insert(events.end(), window->events.begin(), windowEnd);
    if (resume < baseEnd) {
        events.insert(events.end(), resume, baseEnd);
    }
    return events;
}

std::shared_ptr<const SandboxControlPlanStorage> SandboxControlPlanStorage::Full(ReplayControlPlan plan)
{
    auto storage = std::make_shared<SandboxControlPlanStorage>();
    storage->base = std::make_shared<const ReplayControlPlan>(std::move(plan));
    return storage;
}

std::size_t SandboxControlPlanStorage::Size() const
{
    return base ? base->ticks.size() : 0;
}

const ReplayControlTick& SandboxControlPlanStorage::Tick(std::size_t index) const
{
    if (!replacement.empty() && index >= replacementBegin && index - replacementBegin < replacement.size()) {
        return replacement[index - replacementBegin];
    }
    return base->ticks[index];
}

ReplayControlPlan SandboxControlPlanStorage::Materialize() const
{
    ReplayControlPlan plan = base ? *base : ReplayControlPlan{};
    for (std::size_t i = 0; i < replacement.size() && replacementBegin + i < plan.ticks.size(); ++i) {
        plan.ticks[replacementBegin + i] = replacement[i];
    }
    return plan;
}

std::vector<ReplayControlTick> SandboxControlPlanStorage::CopyRange(std::size_t begin, std::size_t count) const
{
    std::vector<ReplayControlTick> ticks;
    ticks.reserve(count);
    for (std::size_t index = begin; index < begin + count; ++index) {
        ticks.push_back(Tick(index));
    }
    return ticks;
}

}  // namespace vantorel::detail
