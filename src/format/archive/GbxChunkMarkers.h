#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// The words of a GBX chunk list that every body reader meets.
namespace GbxChunkMarkers {

// Ends a node's chunk list.
inline constexpr u32 End = 0xFACADE01u;
// "SKIP" as a little-endian word: precedes the size of a chunk a reader may step over.
inline constexpr u32 Skip = 0x534B4950u;

}  // namespace GbxChunkMarkers

}  // namespace DodoFormat
