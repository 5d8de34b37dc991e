#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

#include <string_view>

namespace solidtest {

inline constexpr u32 BlockInfoClass = 0x0304E000u;

// A main chunk of a block info (0x0304E000, 01, 04, 05 or 08) with one
// reference and empty lists; chunk 0x0304E008 ends with text.
void WriteBlockInfoMain(StaticSolidFileWriter& writer, u32 chunkId, std::string_view name,
                        const NodeRefWriter& reference, std::string_view text = {});

}  // namespace solidtest
