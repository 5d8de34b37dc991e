/*
 * Tells how applying land zone heights ended; the zero value is Success.
 */
#pragma once

#include "engine/core/Types.h"

enum class BlockInfoCatalogLandZoneHeightResult : u32 {
    Success,
    Missing,
    Ambiguous,
    TypeMismatch,
    Conflict,
    Duplicate,
};
