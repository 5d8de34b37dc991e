#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"
#include "format/static_solid/archive/records/ArchiveSurfaceRecords.h"

#include <array>
#include <vector>

namespace DodoFormat {

struct ArchiveVertexStreamSpan {
    u32 componentCount = 0;
    ArchiveByteSpan span;
};

// Pool 10: the drawable geometry of a visual node, as spans of its body.
struct ArchiveVisualRecord {
    StaticSolidNodeKey key;
    u32 flags = 0;
    u32 vertexCount = 0;
    u32 indexCount = 0;
    ArchiveByteSpan vertices;
    std::vector<ArchiveVertexStreamSpan> streams;
    ArchiveByteSpan firstArray;
    ArchiveByteSpan secondArray;
    ArchiveByteSpan indices;
    std::array<float, 6> bounds{};
};

}  // namespace DodoFormat
