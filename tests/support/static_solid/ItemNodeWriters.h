#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

#include <array>

namespace solidtest {

inline constexpr u32 ItemClass = 0x06003000u;

// Chunk 0x06003001: the node (a solid) the item shows.
void WriteItemSolid(StaticSolidFileWriter& writer, const NodeRefWriter& solid);
// One of chunks 0x0600300B to 0x06003011: the packed item-property words;
// the third is stored in 16 bits.
void WriteItemProperties(StaticSolidFileWriter& writer, const std::array<u32, 3>& words,
                         u32 chunkId = ItemClass + 0x11);

// An item node of a solid, stored inline, with property words when given.
NodeRefWriter InlineItem(u32 index, NodeRefWriter solid, const std::array<u32, 3>* words = nullptr);

}  // namespace solidtest
