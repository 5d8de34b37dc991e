#pragma once

#include "engine/core/Types.h"

// Class and chunk ids of the engine's base classes (family 0x01).
namespace DodoFormat::MwIds {

namespace Nod {
inline constexpr u32 ClassId = 0x01001000u;
// The chunk every node class may carry for its base.
inline constexpr u32 BaseChunk = 0x01001000u;
}  // namespace Nod

// A set of vehicle contact materials.
namespace MaterialSet {
inline constexpr u32 ClassId = 0x01026000u;
}

}  // namespace DodoFormat::MwIds
