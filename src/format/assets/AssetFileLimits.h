#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// The most bytes an asset reader takes of one pack file (a block info, a
// collection, a zone, a material, a decoration, a vehicle's files). The
// game's are kilobytes; a larger entry is refused before it is inflated.
inline constexpr u64 MaxAssetFileBytes = u64{16} << 20;

}  // namespace DodoFormat
