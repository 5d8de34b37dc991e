#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

namespace solidtest {

inline constexpr u32 KeyTracksClass = 0x05005000u;
inline constexpr u32 KeyValuesClass = 0x05006000u;

// Chunk 0x05005002: trackCount tracks without word arrays.
void WriteKeyTracks(StaticSolidFileWriter& writer, u32 trackCount);
// Chunk 0x05006000: the key tracks that size the node's key block.
void WriteKeySource(StaticSolidFileWriter& writer, const NodeRefWriter& source);
// Chunk 0x05006001: keyCount keys of 28 bytes per track of the source.
void WriteKeyBlock(StaticSolidFileWriter& writer, u32 keyCount, u32 trackCount);

}  // namespace solidtest
