#pragma once

#include "search/algorithms/BasicBruteForceSettings.h"
#include "search/records/SearchAlgorithm.h"
#include "search/records/SearchExecutionContext.h"
#include "search/records/SearchResult.h"

#include <cstdint>
#include <memory>

namespace quenwick {

// Keeps an incumbent input list and, iteration by iteration, mutates it,
// re-simulates the candidate from a branch state captured one tick before
// the earliest time the pipeline may change, scores it at every tick of the
// target's plan and keeps the best run. The incumbent stays the baseline
// unless the settings promote each improvement to it.
class BasicBruteForceSearch final : public SearchAlgorithm {
public:
    explicit BasicBruteForceSearch(const BasicBruteForceSettings& settings) : settings_(settings) {}

    // Leaves the sandbox at the best state. Sandbox failures read
    // "<operation> failed: <diagnostic>"; a stop returns the best so far.
    SearchResult Run(const SearchExecutionContext& context) const override;

private:
    BasicBruteForceSettings settings_;
};

// The registry's factory: throws std::invalid_argument with the validator's
// text for invalid settings.
std::unique_ptr<SearchAlgorithm> CreateBasicBruteForceSearch(const SettingsMap& settings,
                                                             std::uint32_t tickDurationMs);

}  // namespace quenwick
