#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

namespace solidtest {

inline constexpr u32 MaterialClass = 0x09079000u;

// A flags chunk (0x09079002, 0x0907900A or 0x0907900E); the low byte is
// the surface material id.
void WriteMaterialFlags(StaticSolidFileWriter& writer, u32 flags, u32 chunkId = MaterialClass + 0x02);
// Chunk 0x09079001: the material's shader.
void WriteMaterialShader(StaticSolidFileWriter& writer, const NodeRefWriter& shader);

// A material node with one flags chunk, stored inline.
NodeRefWriter InlineMaterial(u32 index, u8 surfaceMaterialId);

}  // namespace solidtest
