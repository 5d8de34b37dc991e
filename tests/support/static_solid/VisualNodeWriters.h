#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

#include <array>
#include <vector>

namespace solidtest {

inline constexpr u32 IndexedTrianglesClass = 0x0901E000u;
inline constexpr u32 VisualNormalBit = 1u << 5;
inline constexpr u32 VisualColourBit = 1u << 6;

// Three signed 10-bit fields, x lowest.
u32 PackVisualNormal(s32 x, s32 y, s32 z);
// Bytes red, green, blue, alpha into the order the colour word keeps them.
u32 PackVisualColour(u8 red, u8 green, u8 blue, u8 alpha);

struct VisualVertex {
    std::array<float, 3> position{};
    u32 normal = 0;
    u32 colour = 0;
};

// The vertex array of chunk 0x0902C004: positions, then the packed words the
// flags ask for, then extraBytes of zeros per vertex.
std::vector<u8> EncodeVisualVertices(u32 flags, const std::vector<VisualVertex>& vertices, u32 extraBytes = 0);

// Chunk 0x0900600E: flags, one stream of zeros per type, the bounds, and no trailing entries.
void WriteVisualStreams(StaticSolidFileWriter& writer, u32 flags, u32 vertexCount, const std::vector<u32>& streamTypes,
                        const std::array<float, 6>& bounds = {});
// Chunk 0x0902C004: the vertex bytes, then two word arrays.
void WriteVisualArrays(StaticSolidFileWriter& writer, const std::vector<u8>& vertexBytes,
                       const std::vector<u32>& firstWords = {}, const std::vector<u32>& secondWords = {});
// Chunk 0x0906A001: an inline index buffer of these indices (its own
// chunk list), or none for an empty list.
void WriteVisualIndices(StaticSolidFileWriter& writer, const std::vector<u16>& indices);

// A whole visual: streams, the vertices and the indices.
void WriteIndexedVisual(StaticSolidFileWriter& writer, u32 flags, const std::vector<VisualVertex>& vertices,
                        const std::vector<u16>& indices);

}  // namespace solidtest
