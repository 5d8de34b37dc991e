#pragma once

#include "search/mutation/MutationSettings.h"
#include "search/mutation/MutatorPasses.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

// Gives every analog Steer event inside its window a new random value,
// always different from the old one.
class RandomSteeringMutator final : public WindowedInputMutator<RandomSteeringMutator, MutationWindowAndSeed> {
public:
    static SettingsMap DefaultSettings();
    static SettingsCheck<MutationWindowAndSeed> CheckSettings(const SettingsMap& settings,
                                                              std::uint32_t tickDurationMs);

    explicit RandomSteeringMutator(const MutationWindowAndSeed& window)
        : WindowedInputMutator(window), record_(MutatorRecordOver(MutatorKind::RandomSteering, window))
    {
    }

    InputMutation Mutate(const InputMutationContext& context) override;

private:
    MutatorRecord record_;
};

}  // namespace quenwick
