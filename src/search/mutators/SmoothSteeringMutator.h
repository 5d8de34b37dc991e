#pragma once

#include "search/mutation/MutationSettings.h"
#include "search/mutation/MutatorPasses.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

struct SmoothSteeringSettings {
    MutationWindowAndSeed window;
    std::uint32_t deformationCount = 1;
    std::int64_t radiusMs = 200;
    // Analog values.
    std::int32_t amplitudeMinimum = -13107;
    std::int32_t amplitudeMaximum = 13107;
};

// Bends the steering: each deformation picks a random centre tick and peak
// amplitude and writes one analog Steer event per tick within the radius,
// each the steering in effect plus the amplitude weighted by a raised cosine,
// so the steering rises or falls smoothly along the span.
class SmoothSteeringMutator final : public WindowedInputMutator<SmoothSteeringMutator, SmoothSteeringSettings> {
public:
    static SettingsMap DefaultSettings();
    static SettingsCheck<SmoothSteeringSettings> CheckSettings(const SettingsMap& settings,
                                                               std::uint32_t tickDurationMs);

    explicit SmoothSteeringMutator(const SmoothSteeringSettings& settings);

    InputMutation Mutate(const InputMutationContext& context) override;

private:
    MutatorRecord record_;
};

}  // namespace quenwick
