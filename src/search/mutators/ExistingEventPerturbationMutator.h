#pragma once

#include "search/mutation/MutationSettings.h"
#include "search/mutation/MutatorPasses.h"
#include "search/settings/SettingsMap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenwick {

struct ExistingEventPerturbationSettings {
    MutationWindowAndSeed window;
    std::uint32_t minimumCount = 1;
    std::uint32_t maximumCount = 3;
    std::int64_t maximumTimeShiftMs = 100;
    bool absoluteSteering = false;
    // Analog values.
    std::int32_t steerDeltaMinimum = -9830;
    std::int32_t steerDeltaMaximum = 9830;
    std::int32_t steerAbsoluteMinimum = -65536;
    std::int32_t steerAbsoluteMaximum = 65536;
    bool toggleAccelerate = true;
    bool toggleBrake = true;
};

// Picks a random number of the events inside its window, moves each by a
// random whole number of ticks, gives chosen analog Steer events a new or a
// shifted value, and flips chosen accelerate and brake switches. It is the
// one mutator that can answer with a window, and it keeps what it derives
// from the base until the base changes.
class ExistingEventPerturbationMutator final
    : public WindowedInputMutator<ExistingEventPerturbationMutator, ExistingEventPerturbationSettings> {
public:
    static SettingsMap DefaultSettings();
    static SettingsCheck<ExistingEventPerturbationSettings> CheckSettings(const SettingsMap& settings,
                                                                          std::uint32_t tickDurationMs);

    explicit ExistingEventPerturbationMutator(const ExistingEventPerturbationSettings& settings);

    InputMutation Mutate(const InputMutationContext& context) override;

private:
    void RefreshCache(const InputEventList& base, std::size_t first, std::size_t last);

    MutatorRecord record_;
    // Derived from the base list the cache was built for.
    const InputEventList* cachedBase_ = nullptr;
    std::optional<std::uint64_t> cachedFingerprint_;
    InputEventList windowEvents_;
    std::vector<std::size_t> candidates_;
};

}  // namespace quenwick
