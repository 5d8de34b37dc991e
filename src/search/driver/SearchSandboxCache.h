#pragma once

#include "inputs/events/InputEventList.h"
#include "search/records/SearchRequest.h"

#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenwick {

// What makes two runs' prepared sandboxes interchangeable.
struct CachedSearchSandboxKey {
    bool cudaSessionSpecializationEnabled = false;
    std::uint32_t simulationHorizonMs = 0;
    SearchBackend backend = SearchBackend::Reference;
    std::string replayPath;
    std::string packsDirectory;

    static CachedSearchSandboxKey Of(const SearchRequest& request);
    friend bool operator==(const CachedSearchSandboxKey&, const CachedSearchSandboxKey&) = default;
};

// One prepared sandbox: loaded, with the state and inputs it had right
// after loading, so a later run restores them instead of loading again.
// Used only under its mutex, held for the whole run.
struct CachedSearchSandbox {
    std::mutex mutex;
    std::vector<std::uint8_t> scenarioBytes;
    std::optional<vantorel::experimental::PhysicsSandbox> sandbox;
    std::optional<vantorel::experimental::PhysicsSandboxState> initialState;
    InputEventList initialInputs;
    // Set only by a preparation that completed.
    bool prepared = false;
};

// The process's prepared sandboxes, the most recently used first. A map's
// sandbox is large, so only a few stay: taking a new key drops the least
// recently used entry beyond the capacity (a run still using it keeps it
// until it ends).
class SearchSandboxCache {
public:
    static constexpr std::size_t kCapacity = 4;

    static SearchSandboxCache& Process();

    // The key's entry, made empty when absent.
    std::shared_ptr<CachedSearchSandbox> Acquire(const CachedSearchSandboxKey& key);

private:
    std::mutex mutex_;
    std::list<std::pair<CachedSearchSandboxKey, std::shared_ptr<CachedSearchSandbox>>> entries_;
};

}  // namespace quenwick
