#pragma once

#include "engine/core/Types.h"

// How texture coordinates outside [0, 1] are addressed.
enum EGxTexAddress : u32 {
    EGxTexAddress_Wrap = 0,
    EGxTexAddress_Clamp = 1,
    EGxTexAddress_Mirror = 2,
    EGxTexAddress_Border = 3,
};
