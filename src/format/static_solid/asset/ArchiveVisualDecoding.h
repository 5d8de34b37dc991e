#pragma once

#include "engine/core/Types.h"
#include "engine/core/gx/GxTexCoordSet.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmVec3.h"
#include "format/static_solid/archive/records/ArchiveVisualRecord.h"
#include "format/static_solid/body/ArchiveMemorySpan.h"

#include <vector>

class StaticSolidArchiveVisual;

namespace DodoFormat {

class StaticSolidArchive;

// A visual record with its arrays located in the archive's decoded bodies.
struct ArchiveVisualDescription {
    u32 flags = 0;
    u32 vertexCount = 0;
    u32 texCoordVertexCount = 0;
    u32 indexCount = 0;
    ArchiveMemorySpan vertexBytes;
    ArchiveByteSpan vertexSpan;
    ArchiveMemorySpan indexBytes;
    ArchiveByteSpan indexSpan;
    GmBoxAligned bounds{};
    std::vector<GxTexCoordSet> texCoordSets;
    std::vector<GmVec3> tangents;
    std::vector<GmVec3> binormals;
};

// Nothing fails: an array that cannot be located or decoded is left out.
ArchiveVisualDescription DecodeArchiveVisual(const ArchiveVisualRecord& record, const StaticSolidArchive& archive);

// Vertices that do not decode leave the visual without vertices; indices
// without enough bytes stay 0.
void FillArchiveVisual(StaticSolidArchiveVisual& visual, const ArchiveVisualDescription& description);

// A packed tangent word: three signed 10-bit fields, each over 511.
GmVec3 DecodePackedTangent(u32 word);

}  // namespace DodoFormat
