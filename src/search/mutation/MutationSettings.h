#pragma once

#include "search/mutation/InputMutator.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quenwick {

// The settings every mutator has: its window on the input timeline (already
// one tick later than the user typed it) and its first seed word.
struct MutationWindowAndSeed {
    std::int64_t minimumTimeMs = 0;
    std::int64_t maximumTimeMs = 0;
    std::uint32_t seed = 0;
};

// "minTimeMs", "maxTimeMs" and "seed" as plain digits; empty when any fails.
std::optional<MutationWindowAndSeed> ParseWindowAndSeed(const SettingsMap& settings);

// The window checks of every mutator: prefix "mutation", a minimum of at
// least one tick.
std::optional<std::string> ValidateMutationWindow(const MutationWindowAndSeed& window, std::uint32_t tickDurationMs);

// The two window slots, which all mutators answer from their settings.
class WindowedInputMutator : public InputMutator {
public:
    explicit WindowedInputMutator(const MutationWindowAndSeed& window) : window_(window) {}

    std::int64_t EarliestMutationTimeMs() const final { return window_.minimumTimeMs; }
    MutationTimeWindow MutationWindow() const final { return {window_.minimumTimeMs, window_.maximumTimeMs}; }

protected:
    const MutationWindowAndSeed& Window() const { return window_; }

private:
    MutationWindowAndSeed window_;
};

}  // namespace quenwick
