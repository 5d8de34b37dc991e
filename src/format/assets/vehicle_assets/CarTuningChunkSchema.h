#pragma once

#include "engine/core/Types.h"

#include <array>

namespace DodoFormat {

// How a field of a car tuning chunk lies in the file.
enum class CarTuningFieldKind : u8 {
    Real = 0,
    Natural = 1,
    // Read like Natural; used by the few chunks whose word is a flag or a count.
    NaturalFlag = 2,
    CurveNode = 3,
    NatArray = 4,
    Word = 5,
};

// The field layout of one car tuning chunk.
struct CarTuningChunkSchema {
    static constexpr u32 MaxFieldCount = 33;

    u32 chunkId = 0;
    std::array<u8, MaxFieldCount> kinds{};
    u32 fieldCount = 0;
};

// The row of the chunk id, or null for a chunk the tuning readers cannot step over.
const CarTuningChunkSchema* FindCarTuningChunkSchema(u32 chunkId);

}  // namespace DodoFormat
