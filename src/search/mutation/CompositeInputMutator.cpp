/*
 * Runs a list of mutators one after another and returns their combined effect as a single
 * mutation. A call takes the window path when the caller accepts a window and the cached window
 * base is valid; otherwise the passes work on the complete list. Both paths share the pass loop
 * and then put back the base's events before the mutable boundary, so passes need not be relied on
 * for that. The cached window base is refreshed before its validity flag is read.
 */
#include "search/mutation/CompositeInputMutator.h"

#include "search/mutation/EventTimeRange.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>

namespace quenwick {

CompositeInputMutator::CompositeInputMutator(std::vector<std::unique_ptr<InputMutator>> passes)
    : passes_(std::move(passes))
{
    // The union is one span from the earliest start to the latest end, gaps included: windows 1000
    // to 2000 and 5000 to 6000 give 1000 to 6000. With no passes the members keep their defaults.
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        const MutationTimeWindow window = passes_[i]->MutationWindow();
        const std::int64_t earliest = passes_[i]->EarliestMutationTimeMs();
        if (i == 0) {
            unionWindow_ = window;
            earliestMutationTimeMs_ = earliest;
        } else {
            unionWindow_.minimumTimeMs = std::min(unionWindow_.minimumTimeMs, window.minimumTimeMs);
            unionWindow_.maximumTimeMs = std::max(unionWindow_.maximumTimeMs, window.maximumTimeMs);
            earliestMutationTimeMs_ = std::min(earliestMutationTimeMs_, earliest);
        }
    }
}

std::int64_t CompositeInputMutator::EarliestMutationTimeMs() const
{
    return earliestMutationTimeMs_;
}

MutationTimeWindow CompositeInputMutator::MutationWindow() const
{
    return unionWindow_;
}

InputMutation CompositeInputMutator::Mutate(const InputMutationContext& context)
{
    if (context.acceptsWindow && !passes_.empty()) {
        RefreshWindowBase(context);
        if (windowBaseValid_) {
            return MutateWindow(context);
        }
    }
    return MutateFullList(context);
}

InputEventList CompositeInputMutator::RunPasses(InputEventList running, const InputMutationContext& context)
{
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        InputMutationContext passContext = context;
        passContext.baseEvents = &running;
        passContext.stream = static_cast<std::uint32_t>(i);
        passContext.acceptsWindow = false;
        InputMutation result = passes_[i]->Mutate(passContext);
        // The pass reads running through a pointer, so it is replaced only after the pass has
        // returned. A pass may still answer with a window although none was asked for, and that is
        // applied to the same list.
        running = result.window ? ApplyInputWindow(running, *result.window) : std::move(result.events);
    }
    return running;
}

InputMutation CompositeInputMutator::MutateWindow(const InputMutationContext& context)
{
    const std::int64_t start = std::max(unionWindow_.minimumTimeMs, context.mutableBoundaryMs);
    // The whole window lies before the boundary, as with a window ending at 5990 and a boundary of
    // 6000. Nothing may change, and the empty mutation's count of 0 says so.
    if (start > unionWindow_.maximumTimeMs) {
        return {};
    }
    InputEventList running = RunPasses(windowBase_, context);
    ReplaceInputSuffix(running, windowBase_, context.tickDurationMs, context.mutableBoundaryMs);

    InputEventWindow window{start, unionWindow_.maximumTimeMs, {}};
    // Drops the carried events from before the window, which were there only to give the passes
    // the entering state.
    std::copy_if(running.begin(), running.end(), std::back_inserter(window.events), [&](const InputEvent& event) {
        return event.timeMs >= window.minimumTimeMs && event.timeMs <= window.maximumTimeMs;
    });
    InputMutation mutation;
    // Counted against the full base, and before the window is moved away.
    mutation.mutationCount = CountInputWindowChanges(*context.baseEvents, window);
    mutation.window = std::move(window);
    return mutation;
}

InputMutation CompositeInputMutator::MutateFullList(const InputMutationContext& context)
{
    const InputEventList& base = *context.baseEvents;
    InputEventList running = RunPasses(base, context);
    ReplaceInputSuffix(running, base, context.tickDurationMs, context.mutableBoundaryMs);
    return ListMutation(std::move(running), base);
}

void CompositeInputMutator::RefreshWindowBase(const InputMutationContext& context)
{
    const WindowBaseKey key{context.baseEvents, context.baseRevision, context.tickDurationMs};
    if (windowBaseKey_ == key) {
        return;
    }
    // The key is stored before the base is checked, so a base that is not normalized is remembered
    // as unusable and not checked again until the key changes.
    windowBaseKey_ = key;
    windowBase_.clear();
    windowBaseValid_ = false;

    const InputEventList& base = *context.baseEvents;
    if (passes_.empty() || !IsNormalizedInputEventList(base, context.tickDurationMs)) {
        return;
    }
    const EventTimeRange range = FindEventTimeRange(base, unionWindow_.minimumTimeMs, unionWindow_.maximumTimeMs);

    // The state each (action, kind) holds on entering the window.
    std::set<std::pair<InputAction, InputValueKind>> seen;
    std::vector<std::size_t> kept;
    // Walks backwards from the event just before the window, so the first event met for a pair is
    // its latest. With steering events at 100 and 300 and a window from 500, only the one at 300
    // is kept.
    for (std::size_t position = range.first; position-- > 0;) {
        if (seen.emplace(base[position].action, base[position].value.kind).second) {
            kept.push_back(position);
        }
    }
    // The positions were gathered latest first; sorting them restores the base's order.
    std::sort(kept.begin(), kept.end());
    windowBase_.reserve(kept.size() + (range.last - range.first));
    for (const std::size_t position : kept) {
        windowBase_.push_back(base[position]);
    }
    windowBase_.insert(windowBase_.end(), base.begin() + static_cast<std::ptrdiff_t>(range.first),
                       base.begin() + static_cast<std::ptrdiff_t>(range.last));
    windowBaseValid_ = true;
}

}  // namespace quenwick
