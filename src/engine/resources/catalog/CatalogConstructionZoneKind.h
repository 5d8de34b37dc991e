/*
 * Numbers zone kinds from None, so Flat and Frontier sit one above their EBlockType values and a
 * plain cast between the two enums would mix them up.
 */
#pragma once

#include "engine/core/Types.h"

enum class CatalogConstructionZoneKind : u32 {
    None = 0,
    Flat = 1,
    Frontier = 2,
    Other = 3,
};
