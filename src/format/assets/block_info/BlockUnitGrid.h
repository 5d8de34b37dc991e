#pragma once

#include "engine/core/math/GmNat3.h"

namespace DodoFormat {

// The extent of one mobil family, from the offsets of its inline units.
struct BlockUnitGrid {
    bool valid = false;
    GmNat3 size{1, 1, 1};
};

}  // namespace DodoFormat
