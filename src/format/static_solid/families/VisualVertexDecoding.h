#pragma once

#include "engine/core/Types.h"

#include <array>
#include <vector>

namespace DodoFormat {

// Flag bits of a visual record: each vertex carries a packed normal, a
// packed colour; the low three bits are never set in an accepted record.
inline constexpr u32 VisualPackedNormalBit = 1u << 5;
inline constexpr u32 VisualPackedColourBit = 1u << 6;
inline constexpr u32 VisualUnusedFlagBits = 0x7u;

// Bytes per vertex the flags give: a position, then the packed words.
constexpr u32 VisualVertexStride(u32 flags)
{
    return 12 + ((flags & VisualPackedNormalBit) != 0 ? 4 : 0) + ((flags & VisualPackedColourBit) != 0 ? 4 : 0);
}

struct DecodedVisualVertex {
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
    std::array<float, 4> colour{};
};

// Decodes count vertices of stride bytes: false without bytes, for a count
// or stride of 0, fewer available bytes than stride x count, or a stride
// other than the one the flags give. A vertex without a normal gets
// (0, 1, 0), one without a colour (1, 1, 1, 1).
bool DecodeVisualVertices(u32 flags, const u8* bytes, u32 stride, u32 availableBytes, u32 count,
                          std::vector<DecodedVisualVertex>& out);

}  // namespace DodoFormat
