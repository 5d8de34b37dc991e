#pragma once

#include "engine/core/Types.h"

#include <array>
#include <cstdint>

// The packed value records of vertex attributes. The normalised kinds share
// their plain twin's layout but are types of their own, so that a value's
// record kind alone tells its declaration type. Nothing converts them:
// halves stay 16-bit patterns and 10-10-10 kinds stay 32-bit words.
struct VertexUByte4 {
    std::array<u8, 4> value{};
};
struct VertexShort2 {
    std::array<std::int16_t, 2> value{};
};
struct VertexShort4 {
    std::array<std::int16_t, 4> value{};
};
struct VertexUByte4N {
    std::array<u8, 4> value{};
};
struct VertexShort2N {
    std::array<std::int16_t, 2> value{};
};
struct VertexShort4N {
    std::array<std::int16_t, 4> value{};
};
struct VertexUShort2N {
    std::array<u16, 2> value{};
};
struct VertexUShort4N {
    std::array<u16, 4> value{};
};
struct VertexUDec3 {
    u32 value = 0;
};
struct VertexDec3N {
    u32 value = 0;
};
struct VertexHalf2 {
    std::array<u16, 2> value{};
};
struct VertexHalf4 {
    std::array<u16, 4> value{};
};

static_assert(sizeof(VertexUByte4) == 4 && sizeof(VertexShort2) == 4 && sizeof(VertexShort4) == 8);
static_assert(sizeof(VertexUShort4N) == 8 && sizeof(VertexUDec3) == 4 && sizeof(VertexHalf4) == 8);
