/*
 * Unpacks interleaved vertex records into DecodedVisualVertex values. A record holds three
 * little-endian floats for the position, then one packed normal word and one packed colour word,
 * both optional. The flags alone fix that layout, so the stride and size tests made before the
 * loop cover each read inside it. Attributes the flags leave out keep the defaults written at the
 * start of each pass.
 */
#include "format/static_solid/families/VisualVertexDecoding.h"

#include "engine/core/binary32/Binary32.h"
#include "format/archive/LittleEndian.h"

#include <bit>
#include <new>

namespace DodoFormat {

namespace visual_vertex_decoding_detail {

constexpr double kNormalScale = 511.0;
constexpr u32 kNormalFieldBits = 10;

// A signed 10-bit field scaled to [-1, 1] in double, then narrowed.
float DecodeNormalComponent(u32 word, u32 shift)
{
    const u32 field = (word >> shift) & ((1u << kNormalFieldBits) - 1);
    // Sign-extends by hand: with bit 9 set, 1024 is taken off, so field 1023 becomes -1, while
    // field 511 stays 511 and scales to 1.0.
    const s32 value = (field & (1u << (kNormalFieldBits - 1))) != 0 ? static_cast<s32>(field) - (1 << kNormalFieldBits)
                                                                   : static_cast<s32>(field);
    return Binary32::FromDouble(static_cast<double>(value) / kNormalScale);
}

float DecodeColourComponent(u32 word, u32 shift, float scale)
{
    return Binary32::FromDouble(static_cast<double>((word >> shift) & 0xFFu) * static_cast<double>(scale));
}

}  // namespace visual_vertex_decoding_detail

bool DecodeVisualVertices(u32 flags, const u8* bytes, u32 stride, u32 availableBytes, u32 count,
                          std::vector<DecodedVisualVertex>& out)
{
    using namespace visual_vertex_decoding_detail;
    // The product is taken in 64 bits because it can pass the u32 range: stride 20 with count
    // 268435456 needs 5368709120 bytes, which would wrap to 1073741824.
    if (bytes == nullptr || count == 0 || stride == 0 || stride != VisualVertexStride(flags)
        || static_cast<u64>(availableBytes) < static_cast<u64>(stride) * count) {
        return false;
    }
    const bool hasNormal = (flags & VisualPackedNormalBit) != 0;
    const bool hasColour = (flags & VisualPackedColourBit) != 0;
    const float colourScale = 1.0f / 255.0f;
    try {
        out.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        const u8* vertex = bytes + static_cast<std::size_t>(stride) * i;
        DecodedVisualVertex& decoded = out[i];
        for (u32 axis = 0; axis < 3; ++axis) {
            decoded.position[axis] = std::bit_cast<float>(LoadLittleEndianU32(vertex + 4 * axis));
        }
        decoded.normal = {0.0f, 1.0f, 0.0f};
        decoded.colour = {1.0f, 1.0f, 1.0f, 1.0f};
        u32 offset = 12;
        if (hasNormal) {
            const u32 word = LoadLittleEndianU32(vertex + offset);
            decoded.normal = {DecodeNormalComponent(word, 0), DecodeNormalComponent(word, 10),
                              DecodeNormalComponent(word, 20)};
            offset += 4;
        }
        if (hasColour) {
            const u32 word = LoadLittleEndianU32(vertex + offset);
            // The top byte goes to the last slot and the next three fill slots 0 to 2 in turn, so
            // 0x80FF0000 gives about (1, 0, 0, 0.502).
            decoded.colour = {DecodeColourComponent(word, 16, colourScale), DecodeColourComponent(word, 8, colourScale),
                              DecodeColourComponent(word, 0, colourScale), DecodeColourComponent(word, 24, colourScale)};
        }
    }
    return true;
}

}  // namespace DodoFormat
