#pragma once

#include "engine/core/Types.h"

// Class and chunk ids of the physics classes (family 0x06).
namespace DodoFormat::HmsIds {

namespace Item {
inline constexpr u32 ClassId = 0x06003000u;
inline constexpr u32 SolidChunk = 0x06003001u;
inline constexpr u32 PropertiesChunk = 0x06003011u;
}  // namespace Item

}  // namespace DodoFormat::HmsIds
