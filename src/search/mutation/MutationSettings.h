#pragma once

#include "search/mutation/InputMutator.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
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

// What the five mutators share: the two window slots, answered from their
// settings, and the registration's validator and factory over the
// mutator's own settings check (Derived::CheckSettings). The factory checks
// the settings again and throws std::invalid_argument with the validator's
// text when they are invalid.
template <class Derived, class Settings>
class WindowedInputMutator : public InputMutator {
public:
    static std::optional<std::string> ValidateSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
    {
        return Derived::CheckSettings(settings, tickDurationMs).Error();
    }

    static std::unique_ptr<InputMutator> Create(const SettingsMap& settings, std::uint32_t tickDurationMs)
    {
        return std::make_unique<Derived>(Derived::CheckSettings(settings, tickDurationMs).Require());
    }

    std::int64_t EarliestMutationTimeMs() const final { return window_.minimumTimeMs; }
    MutationTimeWindow MutationWindow() const final { return {window_.minimumTimeMs, window_.maximumTimeMs}; }

protected:
    explicit WindowedInputMutator(const MutationWindowAndSeed& window) : window_(window) {}

    const MutationWindowAndSeed& Window() const { return window_; }

private:
    MutationWindowAndSeed window_;
};

}  // namespace quenwick
