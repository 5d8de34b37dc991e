/*
 * Turns the spans of a visual record into usable data in two steps. DecodeArchiveVisual resolves
 * each span against the body of the record's own file; texture coordinates and tangents are
 * decoded at once into vectors, while vertices and indices stay as byte spans. FillArchiveVisual
 * decodes those two and hands everything to the visual, so the archive's bodies must still be in
 * place when it runs. A bad array does not stop the others.
 */
#include "format/static_solid/asset/ArchiveVisualDecoding.h"

#include "format/archive/LittleEndian.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/asset/StaticSolidArchiveVisual.h"
#include "format/static_solid/families/VisualVertexDecoding.h"
#include "engine/rendering/GxVertex.h"

#include <bit>
#include <cstring>
#include <optional>
#include <utility>

namespace DodoFormat {

namespace archive_visual_decoding_detail {

// A span of the record resolved to bytes of node n's body.
ArchiveMemorySpan Resolve(const ArchiveByteSpan& span, u32 archiveNodeIndex, const StaticSolidArchive& archive)
{
    // The product is taken in 64 bits because 32 would wrap: 0x40000000 elements of 4 bytes are
    // 0x100000000 bytes, which would become 0. A span that large resolves to empty, like an absent
    // one.
    const u64 bytes = static_cast<u64>(span.count) * span.width;
    if (!span.valid || span.count == 0 || span.width == 0 || bytes > 0xFFFFFFFFu) {
        return ArchiveMemorySpan::Empty();
    }
    if (archiveNodeIndex == InvalidEngineIndex) {
        return {};
    }
    return archive.NodeBodySpan(archiveNodeIndex, span.offset, static_cast<u32>(bytes));
}

float LoadFloat(const u8* p)
{
    return std::bit_cast<float>(LoadLittleEndianU32(p));
}

std::optional<GxTexCoordSet> DecodeTexCoordSet(const ArchiveMemorySpan& bytes, u32 components, u32 vertexCount,
                                               u32 stride)
{
    // Entries must be 2 to 4 tightly packed floats, and the stream must cover the whole vertex
    // count: 100 vertices with 3 components need a stride of 12 and at least 1200 bytes. Surplus
    // bytes are ignored.
    if (!bytes.HasData() || components < 2 || components > 4 || stride != 4 * components ||
        static_cast<u64>(vertexCount) * stride > bytes.size) {
        return std::nullopt;
    }
    GxTexCoordSet set;
    // The dimension value counts from two components, so 2, 3 and 4 components become 0, 1 and 2.
    set.Create(static_cast<GxTexCoordDimension>(components - 2), vertexCount);
    for (u32 i = 0; i < vertexCount; ++i) {
        const u8* entry = bytes.data + static_cast<std::size_t>(i) * stride;
        // Components the stream does not carry get fixed values: w is 0 and q is 1.
        const float w = components >= 3 ? LoadFloat(entry + 8) : 0.0f;
        const float q = components == 4 ? LoadFloat(entry + 12) : 1.0f;
        set.SetCoordinate(i, LoadFloat(entry), LoadFloat(entry + 4), w, q);
    }
    return set;
}

std::vector<GmVec3> DecodeTangents(const ArchiveMemorySpan& bytes, const ArchiveByteSpan& span)
{
    std::vector<GmVec3> out;
    // A failed check and a span without elements both give an empty list, so the caller cannot
    // tell them apart.
    if (!bytes.valid || span.width != 4 || (span.count != 0 && !bytes.HasData()) ||
        static_cast<u64>(span.count) * 4 > bytes.size) {
        return out;
    }
    out.reserve(span.count);
    for (u32 i = 0; i < span.count; ++i) {
        out.push_back(DecodePackedTangent(LoadLittleEndianU32(bytes.data + static_cast<std::size_t>(i) * 4)));
    }
    return out;
}

}  // namespace archive_visual_decoding_detail

GmVec3 DecodePackedTangent(u32 word)
{
    // Bit 9 is the sign of a field, so values from 0x200 up have 0x400 taken off: 0x1FF gives 511
    // / 511 = 1, 0x3FF gives -1 / 511, and 0x200 gives -512 / 511, slightly below -1.
    const auto field = [word](u32 shift) {
        const s32 bits = static_cast<s32>((word >> shift) & 0x3FFu);
        const s32 value = (bits & 0x200) != 0 ? bits - 0x400 : bits;
        return static_cast<float>(static_cast<double>(value) / 511.0);
    };
    return {field(0), field(10), field(20)};
}

ArchiveVisualDescription DecodeArchiveVisual(const ArchiveVisualRecord& record, const StaticSolidArchive& archive)
{
    namespace d = archive_visual_decoding_detail;
    const u32 node = record.key.archiveNodeIndex;
    ArchiveVisualDescription description;
    description.bounds = {{record.bounds[0], record.bounds[1], record.bounds[2]},
                          {record.bounds[3], record.bounds[4], record.bounds[5]}};
    description.flags = record.flags;
    description.vertexCount = record.vertexCount;
    description.texCoordVertexCount = record.vertexCount;
    description.indexCount = record.indexCount;
    description.vertexSpan = record.vertices;
    description.indexSpan = record.indices;
    if (const ArchiveMemorySpan vertices = d::Resolve(record.vertices, node, archive); vertices.valid) {
        description.vertexBytes = vertices;
    }
    if (const ArchiveMemorySpan indices = d::Resolve(record.indices, node, archive); indices.valid) {
        description.indexBytes = indices;
    }
    // A stream that cannot be resolved or decoded adds no set, so later sets move up and a set's
    // position may differ from its stream's position in the record.
    for (const ArchiveVertexStreamSpan& stream : record.streams) {
        const ArchiveMemorySpan bytes = d::Resolve(stream.span, node, archive);
        if (!bytes.valid) {
            continue;
        }
        if (std::optional<GxTexCoordSet> set =
                d::DecodeTexCoordSet(bytes, stream.componentCount, record.vertexCount, stream.span.width)) {
            description.texCoordSets.push_back(std::move(*set));
        }
    }
    description.tangents = d::DecodeTangents(d::Resolve(record.firstArray, node, archive), record.firstArray);
    description.binormals = d::DecodeTangents(d::Resolve(record.secondArray, node, archive), record.secondArray);
    return description;
}

void FillArchiveVisual(StaticSolidArchiveVisual& visual, const ArchiveVisualDescription& description)
{
    std::vector<GxVertex> vertices(description.vertexCount);
    if (!vertices.empty()) {
        std::vector<DecodedVisualVertex> decoded;
        // On success the loop below reads one decoded entry for each vertex of the description.
        if (DecodeVisualVertices(description.flags, description.vertexBytes.data, description.vertexSpan.width,
                                 description.vertexBytes.HasData() ? description.vertexBytes.size : 0,
                                 description.vertexCount, decoded)) {
            for (std::size_t i = 0; i < vertices.size(); ++i) {
                const DecodedVisualVertex& v = decoded[i];
                vertices[i].position = {v.position[0], v.position[1], v.position[2]};
                vertices[i].normal = {v.normal[0], v.normal[1], v.normal[2]};
                vertices[i].color = v.colour;
            }
        } else {
            vertices.clear();
        }
    }
    std::vector<u16> indices(description.indexCount, 0);
    // Halving the byte size instead of doubling the count avoids a 32-bit wrap: a count of
    // 0x80000000 doubled would be 0 and pass.
    if (!indices.empty() && description.indexBytes.HasData() && description.indexSpan.valid &&
        description.indexBytes.size / 2 >= description.indexCount) {
        for (std::size_t i = 0; i < indices.size(); ++i) {
            indices[i] = LoadLittleEndianU16(description.indexBytes.data + i * 2);
        }
    }
    visual.SetOwnedGeometry(vertices, std::move(indices));
    // Old sets go first, so filling the same visual again does not pile them up.
    visual.RemoveTexCoordSetAll();
    for (const GxTexCoordSet& set : description.texCoordSets) {
        GxTexCoordSet copy = set;
        visual.AddTexCoordSet(std::move(copy));
    }
    visual.SetTangentFrames(description.tangents, description.binormals);
    visual.SetTexCoordVertexCount(description.texCoordVertexCount);
    visual.SetBoundingBox(description.bounds);
}

}  // namespace DodoFormat
