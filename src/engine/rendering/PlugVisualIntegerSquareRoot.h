#pragma once

#include "engine/core/Types.h"

// Floor of the square root, digit by digit (exact for every u32).
u32 PlugVisualIntegerSquareRoot(u32 value);
