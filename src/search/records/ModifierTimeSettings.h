#pragma once

#include "search/settings/SettingsMap.h"

#include <cstdint>

namespace quenwick {

// A copy of a mutation pass's settings whose "minTimeMs" and "maxTimeMs",
// when plain digits above the horizon minus one tick (0 when the tick is 0 or
// that difference is not positive), are lowered to that limit. Other texts
// stay as they are; the mutator's own validator judges them.
SettingsMap ClampModifierTimeSettings(const SettingsMap& settings, std::uint32_t tickDurationMs,
                                      std::int64_t simulationHorizonMs);

}  // namespace quenwick
