#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"

// The spawn turned about the vertical by a small yaw, within about ±0.05
// degrees, that depends only on the seed modulo 100000; seed 0 leaves the
// spawn as it is.
GmIso4 BuildReplayValidationSpawnLocation(const GmIso4& location, u32 validationSeed);
