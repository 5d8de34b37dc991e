/*
 * Builds small static-solid files out of fixed-layout nodes, or out of chunks that hold only
 * filler. WriteFixedBody calls itself for each inline child, so a child's index, class word and
 * body lie inside the parent's reference list, depth first. FixedBodyFile and ChunkListFile wrap
 * this in a writer of their own and return the built file.
 */
#include "support/static_solid/StaticSolidFixtures.h"

namespace solidtest {

namespace static_solid_fixtures_detail {

constexpr u32 kFixedBodyWithReferences = 0x80000004u;
constexpr u32 kFixedBodyBadVersion = 51;
constexpr u32 kUnknownChunk = 0x0777A000u;

}  // namespace static_solid_fixtures_detail

void WriteFixedBody(StaticSolidFileWriter& writer, const std::vector<FixedBodyNode>& children, bool broken,
                    u32 padding)
{
    gbxtest::ChunkWriter& body = writer.Body();
    // Only the version word is written for a broken node, so its padding and children are dropped
    // and a following sibling starts right after that word.
    if (broken) {
        body.U32(static_solid_fixtures_detail::kFixedBodyBadVersion);
        return;
    }
    // Version, marker, three empty arrays, the byte run, then the references.
    body.U32(static_solid_fixtures_detail::kFixedBodyWithReferences).U32(0).U32(0).U32(0).U32(0).U32(padding);
    // Seeded with the length, so equal padding gives equal bytes; the top byte is taken because
    // the low bits of such a generator repeat quickly.
    u32 noise = padding;
    for (u32 i = 0; i < padding; ++i) {
        noise = noise * 1664525u + 1013904223u;
        body.U8(static_cast<u8>(noise >> 24));
    }
    body.U32(static_cast<u32>(children.size()));
    for (const FixedBodyNode& child : children) {
        if (child.referenceOnly) {
            body.NodeRef(child.index);
            continue;
        }
        writer.InlineNode(child.index, FixedBodyClass);
        WriteFixedBody(writer, child.children, child.broken, child.padding);
    }
}

StaticSolidFile FixedBodyFile(const std::vector<FixedBodyNode>& children, u32 nodeCount, bool broken, u32 padding)
{
    StaticSolidFileWriter writer(FixedBodyClass);
    // Taken as given, not derived from the children.
    writer.Gbx().SetNodeCount(nodeCount);
    WriteFixedBody(writer, children, broken, padding);
    return writer.Build();
}

StaticSolidFile ChunkListFile(u32 rootClassId, u32 paddingBytes)
{
    StaticSolidFileWriter writer(rootClassId);
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(0xFFFFFFFFu);
    body.BeginChunk(static_solid_fixtures_detail::kUnknownChunk, true);
    for (u32 i = 0; i < paddingBytes; ++i) {
        // The bytes run 7, 138, 13 and repeat after 256.
        body.U8(static_cast<u8>(i * 131u + 7u));
    }
    body.EndChunk();
    body.End();
    return writer.Build();
}

}  // namespace solidtest
