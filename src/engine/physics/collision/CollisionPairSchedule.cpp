/*
 * Keeps the pair list through one lookup, IndexOf, whose result equals pairs_.size() when nothing
 * matches. Include appends only on that result, while SetEnabled and IsEnabled check it before
 * indexing. Direction matters: (a, b) and (b, a) are separate entries with their own flags.
 */
#include "engine/physics/collision/CollisionPairSchedule.h"

#include <algorithm>

std::size_t CollisionPairSchedule::IndexOf(const CHmsCorpus* source, const CHmsCorpus* target) const
{
    const auto found = std::find_if(pairs_.begin(), pairs_.end(), [source, target](const Pair& pair) {
        return pair.source == source && pair.target == target;
    });
    return static_cast<std::size_t>(found - pairs_.begin());
}

void CollisionPairSchedule::Include(CHmsCorpus* source, CHmsCorpus* target)
{
    // A pair already listed keeps its enabled flag, so including it again does not switch it off.
    if (IndexOf(source, target) == pairs_.size()) {
        pairs_.push_back({source, target, false});
    }
}

void CollisionPairSchedule::RemoveSource(const CHmsCorpus* corpus)
{
    std::erase_if(pairs_, [corpus](const Pair& pair) { return pair.source == corpus; });
}

void CollisionPairSchedule::RemoveTarget(const CHmsCorpus* corpus)
{
    std::erase_if(pairs_, [corpus](const Pair& pair) { return pair.target == corpus; });
}

void CollisionPairSchedule::SetEnabled(const CHmsCorpus* source, const CHmsCorpus* target, bool enabled)
{
    if (const std::size_t index = IndexOf(source, target); index < pairs_.size()) {
        pairs_[index].enabled = enabled;
    }
}

bool CollisionPairSchedule::IsEnabled(const CHmsCorpus* source, const CHmsCorpus* target) const
{
    const std::size_t index = IndexOf(source, target);
    return index < pairs_.size() && pairs_[index].enabled;
}
