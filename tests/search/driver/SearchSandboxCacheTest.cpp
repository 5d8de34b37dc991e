/*
 * Pins when the sandbox cache hands back an existing entry and when it makes a new one. Entries
 * are compared by pointer, so equal results mean one shared sandbox. The first test fills the
 * cache and evicts by order of use; the second shows which request fields make up the key.
 */
#include "search/driver/SearchSandboxCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quenwick::test {
namespace search_sandbox_cache_test {

// Keys made here differ in nothing but the horizon.
CachedSearchSandboxKey Key(std::uint32_t horizonMs)
{
    SearchRequest request("packs", "replay");
    request.simulationHorizonMs = horizonMs;
    return CachedSearchSandboxKey::Of(request);
}

TEST(SearchSandboxCache, AKeyTakesTheSameEntryUntilItIsTheLeastRecentlyUsedBeyondCapacity)
{
    SearchSandboxCache cache;
    std::vector<std::shared_ptr<CachedSearchSandbox>> entries;
    // Fills the cache exactly, with horizons 1000, 1010, 1020 and so on, the oldest first.
    for (std::uint32_t key = 0; key < SearchSandboxCache::kCapacity; ++key) {
        entries.push_back(cache.Acquire(Key(1000 + key * 10)));
    }
    // Using the first again makes the second the least recently used.
    EXPECT_EQ(cache.Acquire(Key(1000)), entries[0]);
    // One entry beyond capacity pushes out horizon 1010, the least recently used by now.
    const std::shared_ptr<CachedSearchSandbox> newcomer = cache.Acquire(Key(5000));
    EXPECT_EQ(cache.Acquire(Key(1000)), entries[0]);
    EXPECT_EQ(cache.Acquire(Key(5000)), newcomer);
    EXPECT_EQ(cache.Acquire(Key(1020)), entries[2]);
    // The evicted entry lives on with its last user, and its key starts afresh.
    const std::shared_ptr<CachedSearchSandbox> again = cache.Acquire(Key(1010));
    // The vector still owns the evicted entry, so its address cannot be reused and the pointers
    // must differ.
    EXPECT_NE(again, entries[1]);
    EXPECT_FALSE(again->prepared);
}

TEST(SearchSandboxCache, EveryFieldOfTheKeyTellsEntriesApart)
{
    SearchRequest request("packs", "replay");
    const CachedSearchSandboxKey base = CachedSearchSandboxKey::Of(request);
    // Five copies, each changed in one key field below, so a field dropped from the comparison
    // fails its own copy.
    std::vector<SearchRequest> changed(5, request);
    changed[0].packsDirectory = "other packs";
    changed[1].replayPath = "other replay";
    changed[2].backend = SearchBackend::OptimizedCpu;
    changed[3].simulationHorizonMs = 7000;
    changed[4].cudaSessionSpecializationEnabled = false;
    for (const SearchRequest& other : changed) {
        EXPECT_FALSE(CachedSearchSandboxKey::Of(other) == base);
    }
    // The worker count and the base events are not part of the key, so requests that differ in
    // them share an entry.
    request.concurrency = 8;
    request.baseScriptEvents.resize(3);
    EXPECT_TRUE(CachedSearchSandboxKey::Of(request) == base);
}

}  // namespace search_sandbox_cache_test
}  // namespace quenwick::test
