#pragma once

#include "search/mutation/MutationSettings.h"
#include "search/mutation/MutatorPasses.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

struct DeletionChannel {
    bool enabled = false;
    std::uint32_t maximumCount = 1;
};

struct InputDeletionSettings {
    MutationWindowAndSeed window;
    DeletionChannel steering{true, 2};
    DeletionChannel accelerate;
    DeletionChannel brake;
};

// Deletes a random number of the events inside its window, chosen at random
// per enabled channel: steering, accelerate (with gas) and brake.
class InputDeletionMutator final : public WindowedInputMutator<InputDeletionMutator, InputDeletionSettings> {
public:
    static SettingsMap DefaultSettings();
    static SettingsCheck<InputDeletionSettings> CheckSettings(const SettingsMap& settings,
                                                              std::uint32_t tickDurationMs);

    explicit InputDeletionMutator(const InputDeletionSettings& settings);

    InputMutation Mutate(const InputMutationContext& context) override;

private:
    MutatorRecord record_;
};

}  // namespace quenwick
