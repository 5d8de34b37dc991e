#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/CPlugVertexStream.h"
#include "engine/rendering/GxVertex.h"

#include <optional>
#include <vector>

namespace DodoFormat {

// The canonical interleaved block of an archived stream: position, normal
// and colour of every vertex, 40 bytes each.
struct ArchivedCanonicalVertexBlock {
    std::vector<GxVertex> vertices;
    bool hasNormals = false;
    bool hasColors = false;
    bool positionSkipVision = false;
    bool normalSkipVision = false;
    bool colorSkipVision = false;
};

// What a vertex-stream chunk holds, checked as a whole before it touches a
// stream. A group is the declarations that share one interleaved block.
struct ArchivedVertexStreamContent {
    u32 vertexCount = 0;
    bool isStatic = true;
    bool dirtyVision = false;
    bool dirty = true;
    CMwNodRef<CPlugVertexStream> model;
    std::optional<ArchivedCanonicalVertexBlock> canonical;
    std::vector<std::vector<CPlugVertexStream::SDataDecl>> groups;
};

}  // namespace DodoFormat
