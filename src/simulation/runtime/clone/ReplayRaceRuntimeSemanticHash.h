#pragma once

#include "engine/core/Types.h"
#include "engine/race/VIdavuDerorOdor.h"

// What a race clone means, as one hash: equal for clones of the same race
// state. Every entry of the fixed stunt histories counts, used or not.
u64 ReplayRaceRuntimeSemanticHash(const VIdavuDerorOdor::RuntimeClone& clone) noexcept;
