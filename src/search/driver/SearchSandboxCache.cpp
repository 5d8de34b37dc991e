/*
 * Keeps prepared sandboxes in a process-wide list, most recently used first. Acquire finds or
 * creates the entry under the list's own lock; preparing and running it happens under the entry's
 * separate mutex, so a long run does not block other keys.
 */
#include "search/driver/SearchSandboxCache.h"

#include <algorithm>
#include <utility>

namespace quenwick {

CachedSearchSandboxKey CachedSearchSandboxKey::Of(const SearchRequest& request)
{
    return {request.cudaSessionSpecializationEnabled, request.simulationHorizonMs, request.backend,
            request.replayPath, request.packsDirectory};
}

SearchSandboxCache& SearchSandboxCache::Process()
{
    static SearchSandboxCache cache;
    return cache;
}

std::shared_ptr<CachedSearchSandbox> SearchSandboxCache::Acquire(const CachedSearchSandboxKey& key)
{
    // Dropped after the lock: the last reference frees a whole map.
    std::shared_ptr<CachedSearchSandbox> evicted;
    std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == key; });
    if (found != entries_.end()) {
        // Relinks the node without copying it, so on both paths the requested entry ends up at the
        // front.
        entries_.splice(entries_.begin(), entries_, found);
    } else {
        entries_.emplace_front(key, std::make_shared<CachedSearchSandbox>());
        if (entries_.size() > kCapacity) {
            evicted = std::move(entries_.back().second);
            entries_.pop_back();
        }
    }
    return entries_.front().second;
}

}  // namespace quenwick
