#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"

#include <string>

namespace DodoFormat {

struct ArchiveChunkContext;

// The readers that the plug family's root hands its classes to.

// Surfaces (0x0900C000): the geometry reference and the material table.
bool ReadSurfaceChunk(ArchiveChunkContext& context, u32 chunkId);
// Surface geometries (0x0900F000): one shape, a mesh stored as spans.
bool ReadSurfaceGeometryChunk(ArchiveChunkContext& context, u32 chunkId);

// Visuals (0x09010000, 0x0901E000, 0x0903B000): vertex streams, vertex and
// index arrays, kept as the stream's pending visual and in pool 10.
bool ReadVisualChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadClass0903B000Chunk(ArchiveChunkContext& context, u32 chunkId);
// An index buffer node (0x09057000) met at the top level: walked only.
bool ReadIndexBufferChunk(ArchiveChunkContext& context, u32 chunkId);

// Nodes that are walked only.
bool ReadEngine04NodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadCountedNodeRefChunk(ArchiveChunkContext& context, u32 chunkId);

// What a surface's material entry refers to.
struct MaterialReference {
    enum class Kind : u32 {
        // A material node of this body.
        MaterialNode = 0,
        // A named file of the reference table.
        External = 1,
        Other = 2,
    };

    StaticSolidNodeKey key{NoArchiveNode, NoArchiveNode};
    Kind kind = Kind::Other;
    std::string name;
};

// False for a none index or one without a slot in the node-ref table.
bool ClassifyMaterialReference(const ArchiveChunkContext& context, const StaticSolidNodeKey& key,
                               MaterialReference& reference);
// Looks an external material up in the archive's material repository, by
// its path and then by its name, and records what it resolves to in pool 8.
// Anything but a named external reference, and an archive without a
// repository, is left as it is; false when the repository knows neither.
bool ResolveSurfaceMaterial(ArchiveChunkContext& context, const StaticSolidNodeKey& materialKey);

}  // namespace DodoFormat
