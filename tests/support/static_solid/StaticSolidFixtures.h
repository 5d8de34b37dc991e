#pragma once

#include "engine/core/Types.h"
#include "format/archive/ids/PlugIds.h"
#include "support/static_solid/StaticSolidFileWriter.h"

#include <vector>

namespace solidtest {

// A class whose nodes have a fixed layout instead of chunks and may list
// node references: trees of them exercise inline nodes without any chunk reader.
inline constexpr u32 FixedBodyClass = DodoFormat::PlugIds::BitmapSource::ClassId;

struct FixedBodyNode {
    u32 index = 0;
    std::vector<FixedBodyNode> children;
    // The node's layout is damaged after the node was entered.
    bool broken = false;
    // Only the index is written: a reference to a node read before, or to
    // an external file.
    bool referenceOnly = false;
    // Bytes the node carries before its references, so that later nodes
    // start at any offset and in later inflate windows.
    u32 padding = 0;
};

// The fixed body of one node, with its children written inline.
void WriteFixedBody(StaticSolidFileWriter& writer, const std::vector<FixedBodyNode>& children, bool broken = false,
                    u32 padding = 0);

// A whole file whose root is a fixed body.
StaticSolidFile FixedBodyFile(const std::vector<FixedBodyNode>& children, u32 nodeCount, bool broken = false,
                              u32 padding = 0);

// A root node of any class with chunks that no reader needs: a chunk 0xFFFFFFFF,
// an unknown chunk behind a "SKIP" header (of padding bytes), then the end.
StaticSolidFile ChunkListFile(u32 rootClassId, u32 paddingBytes = 0);

}  // namespace solidtest
