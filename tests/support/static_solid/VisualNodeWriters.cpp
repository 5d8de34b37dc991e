/*
 * Writes the chunks of an indexed visual: a stream header, the vertex and word arrays, and an
 * inline index buffer. WriteIndexedVisual runs the three in that order and passes the same flags
 * to the header and to EncodeVisualVertices, so the declared vertex layout is the one encoded.
 * Normals and colours reach the encoder already packed into words.
 */
#include "support/static_solid/VisualNodeWriters.h"

#include <bit>
#include <initializer_list>

namespace solidtest {

namespace visual_node_writers_detail {

constexpr u32 kVisualStreamsChunk = 0x0900600Eu;
constexpr u32 kVisualArraysChunk = 0x0902C004u;
constexpr u32 kVisualIndicesChunk = 0x0906A001u;
constexpr u32 kIndexBufferClass = 0x09057000u;
constexpr u32 kNormalFieldMask = 0x3FFu;

// Low byte first, whatever the byte order of the host.
void AppendWord(std::vector<u8>& bytes, u32 word)
{
    for (u32 i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<u8>(word >> (8 * i)));
    }
}

}  // namespace visual_node_writers_detail

// Each component must lie in -512 to 511. The mask cuts off the sign bits, so that a negative x
// does not spill into y and z: -1 becomes 0x3FF. A y of 0x1FF alone gives 0x0007FC00.
u32 PackVisualNormal(s32 x, s32 y, s32 z)
{
    return (static_cast<u32>(x) & visual_node_writers_detail::kNormalFieldMask) |
           ((static_cast<u32>(y) & visual_node_writers_detail::kNormalFieldMask) << 10) |
           ((static_cast<u32>(z) & visual_node_writers_detail::kNormalFieldMask) << 20);
}

// Alpha is the top byte and blue the lowest, so opaque red is 0xFFFF0000.
u32 PackVisualColour(u8 red, u8 green, u8 blue, u8 alpha)
{
    return (static_cast<u32>(red) << 16) | (static_cast<u32>(green) << 8) | blue | (static_cast<u32>(alpha) << 24);
}

// A vertex takes 12 bytes for its position and 4 for each flag set: 20 with both normal and
// colour, before the extra bytes. Values whose flag is clear are left out, not zeroed.
std::vector<u8> EncodeVisualVertices(u32 flags, const std::vector<VisualVertex>& vertices, u32 extraBytes)
{
    std::vector<u8> bytes;
    for (const VisualVertex& vertex : vertices) {
        for (const float value : vertex.position) {
            visual_node_writers_detail::AppendWord(bytes, std::bit_cast<u32>(value));
        }
        if ((flags & VisualNormalBit) != 0) {
            visual_node_writers_detail::AppendWord(bytes, vertex.normal);
        }
        if ((flags & VisualColourBit) != 0) {
            visual_node_writers_detail::AppendWord(bytes, vertex.colour);
        }
        bytes.insert(bytes.end(), extraBytes, 0);
    }
    return bytes;
}

void WriteVisualStreams(StaticSolidFileWriter& writer, u32 flags, u32 vertexCount, const std::vector<u32>& streamTypes,
                        const std::array<float, 6>& bounds)
{
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(visual_node_writers_detail::kVisualStreamsChunk)
        .U32(flags)
        .U32(static_cast<u32>(streamTypes.size()))
        .U32(vertexCount)
        .U32(0);
    for (const u32 type : streamTypes) {
        body.U32(type);
        // The low byte of the type sets the width: type 0 takes 8 bytes per vertex, type 1 takes
        // 12, so three vertices of type 1 make 36 zeros. Higher bits do not affect the size.
        const u32 width = ((type & 0xFFu) + 2) * 4;
        for (u32 i = 0; i < vertexCount * width; ++i) {
            body.U8(0);
        }
    }
    for (const float value : bounds) {
        body.Real(value);
    }
    body.U32(0);
}

void WriteVisualArrays(StaticSolidFileWriter& writer, const std::vector<u8>& vertexBytes,
                       const std::vector<u32>& firstWords, const std::vector<u32>& secondWords)
{
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(visual_node_writers_detail::kVisualArraysChunk).Bytes(vertexBytes);
    // Each array has its own count, so an empty one still writes a zero word.
    for (const std::vector<u32>* words : {&firstWords, &secondWords}) {
        body.U32(static_cast<u32>(words->size()));
        for (const u32 word : *words) {
            body.U32(word);
        }
    }
}

void WriteVisualIndices(StaticSolidFileWriter& writer, const std::vector<u16>& indices)
{
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(visual_node_writers_detail::kVisualIndicesChunk);
    // An empty list ends after the absence word: no feed, no buffer chunk and no end marker.
    if (indices.empty()) {
        body.U32(0);
        return;
    }
    body.U32(1);
    // The buffer is entered without a class word, so its feed is marked by hand, before its first
    // byte. The equal value in the next statement is the id of its first chunk.
    writer.NodeFeed(visual_node_writers_detail::kIndexBufferClass);
    body.U32(visual_node_writers_detail::kIndexBufferClass).U32(0).U32(static_cast<u32>(indices.size()));
    for (const u16 index : indices) {
        body.U16(index);
    }
    // Closes the buffer's own chunk list; the visual around it still needs its own end marker.
    body.End();
}

// No vertex streams are declared, as the vertices go into the arrays chunk, and the bounds stay
// zero. Indices are not checked against the vertex count.
void WriteIndexedVisual(StaticSolidFileWriter& writer, u32 flags, const std::vector<VisualVertex>& vertices,
                        const std::vector<u16>& indices)
{
    WriteVisualStreams(writer, flags, static_cast<u32>(vertices.size()), {});
    WriteVisualArrays(writer, EncodeVisualVertices(flags, vertices));
    WriteVisualIndices(writer, indices);
}

}  // namespace solidtest
