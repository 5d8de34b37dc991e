#pragma once

#include "search/mutation/MutationSettings.h"
#include "search/mutation/MutatorPasses.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

struct InsertionChannel {
    bool enabled = false;
    std::uint32_t minimumCount = 0;
    std::uint32_t maximumCount = 1;
    std::int64_t maximumHoldMs = 200;
};

struct InputInsertionSettings {
    MutationWindowAndSeed window;
    InsertionChannel steering{true, 0, 2, 200};
    InsertionChannel accelerate;
    InsertionChannel brake;
    bool offsetSteering = true;
    // Analog values.
    std::int32_t steerAbsoluteMinimum = -65536;
    std::int32_t steerAbsoluteMaximum = 65536;
    std::int32_t steerOffsetMinimum = -13107;
    std::int32_t steerOffsetMaximum = 13107;
};

// Inserts holds on up to three channels: a new steering value, or a flipped
// accelerate or brake switch, from a random tick for a random time, after
// which the base list's own state comes back.
class InputInsertionMutator final : public WindowedInputMutator<InputInsertionMutator, InputInsertionSettings> {
public:
    static SettingsMap DefaultSettings();
    static SettingsCheck<InputInsertionSettings> CheckSettings(const SettingsMap& settings,
                                                               std::uint32_t tickDurationMs);

    explicit InputInsertionMutator(const InputInsertionSettings& settings);

    InputMutation Mutate(const InputMutationContext& context) override;

private:
    MutatorRecord record_;
};

}  // namespace quenwick
